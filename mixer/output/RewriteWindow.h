// The stretch of a playback stream written ahead of the listener, and how a
// command is heard inside it instead of after it.
//
// A sound server plays what a client wrote some milliseconds later: the
// stream's buffer. A client that only appends makes a press wait behind the
// whole buffer. PulseAudio lets a client write again over frames it wrote
// and the server has not played (a write with a seek), and rewinds its sink
// to take them. This window counts the stream's frames as they are written
// (frame 0 is the stream's first), maps them to the engine's Rendered()
// frames, and on a command takes the engine back (MixEngine::Rewind) to a
// safety margin past the frame the server plays next and renders the rest of
// the buffer again, the command applied there, over the old frames.
//
// The engine replays from marks it keeps at the start of every Render while
// the window is open: no copy of the written frames is needed, and the
// render loop adds only the mark's copy of its small state.
//
// Threads: the renderer only (the output's loop thread while its stream
// plays).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixcore {

class MixEngine;

class RewriteWindow {
 public:
  // Where the frames rendered again go: over the stream's frames from `at`
  // on. False when the server would not take them.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual bool Put(const int16_t* frames, size_t count, uint64_t at) = 0;
  };

  // `marginFrames`: how far past the frame the server plays next a rewrite
  // begins, so that the frames rewritten reach the server before it plays
  // them.
  RewriteWindow(MixEngine& engine, uint32_t marginFrames);

  // A stream begins: its frame 0 is the next frame the engine renders. The
  // engine keeps marks from now on.
  void Open();
  // The stream ends, or takes no rewrites: the engine keeps no marks.
  void Close();
  bool IsOpen() const { return open_; }
  // `count` frames the engine rendered in one Render were written at the
  // stream's end.
  void Appended(size_t count);
  // Frames written to the stream so far: the stream's write index.
  uint64_t Written() const { return written_; }

  // When commands wait and the server plays stream frame `playing` next:
  // renders the stream from a margin past it (or the earliest frame the
  // engine can go back to) up to the write index again, the commands applied
  // there, and hands it to `sink`, beginning at the start of the block that
  // holds that frame (rendered again the same but for a moving gain's
  // rounding, so that the stream holds one render throughout). With
  // `always`, the test write that shows whether the server takes rewrites:
  // the last frame written, again, alone (a server that appends it instead
  // plays one frame twice).
  // Returns the stream frame the commands apply at; Written() when nothing
  // was rewritten (the commands then apply at the next frame written, as
  // without a window).
  uint64_t Rewrite(uint64_t playing, Sink& sink, bool always = false);
  // The server's own write index, in frames, once it has taken the test
  // write: a server that honours the seek has it at Written(); one that
  // appends instead, or refuses, elsewhere. The window stays open only in
  // the first case; else it closes and commands apply at the write index,
  // as without a window. Returns whether it stays open.
  bool Confirm(uint64_t serverWritten);

 private:
  static constexpr size_t kPieceFrames = 512;
  static constexpr size_t kEndCapacity = 128;

  MixEngine& engine_;
  const uint32_t margin_;
  bool open_ = false;
  uint64_t base_ = 0;  // the engine's Rendered() at the stream's frame 0
  uint64_t written_ = 0;
  std::array<int16_t, kPieceFrames * 2> piece_{};
  // Where the latest writes ended: a rewrite renders again in the same
  // pieces, so that what depends on where a buffer ends (the plays a
  // closing gate lets run on silently to its end) comes out the same.
  std::array<uint64_t, kEndCapacity> ends_{};
  size_t endCount_ = 0;  // ends_ is a ring; the newest at endCount_ - 1
};

}  // namespace mixcore
