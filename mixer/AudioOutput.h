// Where a session's mixed frames go. An output that runs on a thread of its
// own calls MixEngine::Render from there between Start and Stop; the offline
// output has no thread and is rendered by the UI thread on demand.
//
// Threads: every method is called on the UI thread only.
#pragma once

#include <cstdint>

#include "mixer.h"

namespace mixcore {

class MixEngine;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Begins rendering. False when the output cannot run (the device does not
  // open); nothing is rendered then. `error` gets the reason.
  virtual bool Start(const char** error) = 0;
  // Ends rendering; when it returns, the output's thread no longer runs
  // inside the engine and the device, if any, is released.
  virtual void Stop() = 0;
  virtual MixOutputKind Kind() const = 0;
  // Frames per buffer handed to the output.
  virtual uint32_t BufferFrames() const = 0;
  // True when Render runs on the output's own thread while it is started.
  virtual bool HasOwnThread() const = 0;
  // A command was sent to the engine: an output that sleeps while nothing
  // sounds starts rendering again.
  virtual void Wake() {}
  // Any thread. True while the output has stopped rendering because
  // nothing sounds; it wakes at the next command.
  virtual bool Sleeping() const { return false; }
  // Any thread. True while an output meant for the device has none and
  // plays silently on a real-time clock instead.
  virtual bool MissingDevice() const { return false; }
};

// The buffer a session asks of an output at `rate`: 8.7 ms at 44.1 kHz,
// 11.6 ms below, small enough for a key press to be heard at once.
uint32_t PreferredBufferFrames(uint32_t rate);

}  // namespace mixcore
