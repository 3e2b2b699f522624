/*
 * Turns a header's frame count into the count to plan for, by comparing it with the most samples
 * the file's bytes could hold. The constructor does this once, and a density of 0 from
 * FixedSamplesPerByte switches the cut off.
 */
#include "FrameBound.h"

#include <sndfile.h>

#include <algorithm>

namespace mixcore {

FrameBound::FrameBound(int format, int64_t headerFrames, int64_t fileBytes, int channels) {
  const uint64_t samplesPerByte = FixedSamplesPerByte(format);
  const uint64_t header = headerFrames > 0 ? static_cast<uint64_t>(headerFrames) : 0;
  bounded_ = samplesPerByte > 0;
  // With 1000 bytes of stereo 16-bit data the limit is 1000 * 1 / 2 = 500 frames, so a header
  // claiming 4000 is cut to 500. The channel count must not be zero.
  frames_ = bounded_
                ? std::min<uint64_t>(header, static_cast<uint64_t>(fileBytes) * samplesPerByte /
                                                 static_cast<uint64_t>(channels))
                : header;
  // A negative header count became 0 above, so it never compares equal here.
  trusted_ = frames_ == static_cast<uint64_t>(headerFrames);
}

// FLAC names its subtype after the sample width, so the container decides
// first.
uint64_t FrameBound::FixedSamplesPerByte(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG:
      return 0;
    default:
      break;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
      // A ceiling, not the exact density: wider samples take several bytes, yet count as one per
      // byte.
      return 1;
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_40:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_NMS_ADPCM_32:
      return 2;  // four or five bits a sample
    case SF_FORMAT_G723_24:
    case SF_FORMAT_NMS_ADPCM_24:
      return 3;  // three bits a sample
    case SF_FORMAT_NMS_ADPCM_16:
      return 4;  // two bits a sample
    case SF_FORMAT_GSM610:
      // 160 / 33 is about 4.85, rounded up so that real frames are not cut.
      return 5;  // 160 samples in 33 bytes
    default:
      return 0;
  }
}

}  // namespace mixcore
