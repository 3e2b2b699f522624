// How many frames a load plans for, and whether it may read past that.
//
// Where the encoding fixes the bytes a frame takes (plain samples, A-law,
// µ-law, and the ADPCM and GSM block codecs), the header's count is cut to
// what a file of this size could hold: a lying header then neither refuses
// a small file as too large nor, for a block codec whose last block the
// decoder pads out to the length its header claims, turns a few bytes into
// hours of silence; no more frames than that are read. Where frames vary in
// size (FLAC, Vorbis, Opus, MPEG and the rest), a bound from the size would
// cut the sound short, as silence packs into a few bytes a second: those
// are decoded to their end, and the header's count only plans the work.
#pragma once

#include <cstdint>

namespace mixcore {

class FrameBound {
 public:
  // `format` and `headerFrames` as libsndfile's SF_INFO gives them.
  FrameBound(int format, int64_t headerFrames, int64_t fileBytes, int channels);

  // Frames to plan for: the header's count, cut where the file's size
  // bounds it; 0 when the header gives none.
  uint64_t Frames() const { return frames_; }
  // True when reading stops at Frames(), false when it goes on to the end
  // of the data.
  bool Bounded() const { return bounded_; }
  // True when the header's count was kept whole.
  bool HeaderTrusted() const { return trusted_; }

  // The most samples one byte can hold in an encoding whose frames take a
  // fixed number of bytes; 0 for an encoding whose frames vary in size.
  static uint64_t FixedSamplesPerByte(int format);

 private:
  uint64_t frames_;
  bool bounded_;
  bool trusted_;
};

}  // namespace mixcore
