// The lines the outputs write to stderr as the sound comes and goes, worded
// in one place for every output, with the once-a-run limit on the first.
//
// Threads: any thread. The outputs call it from their own threads (the
// libpulse loop thread, SdlOutput's supervisor) and from the UI thread;
// never from the audio callback. Each line is one fprintf, so lines that
// two outputs write at once do not mix.
#pragma once

#include <cstdint>

namespace mixcore {

class OutputReport {
 public:
  // An output of this run reached the sound server or a device.
  static void Reached();
  // An output plays silently for `reason` (null or empty: the device did
  // not open, or stopped). Until an output of the run has reached anything,
  // one line says so for the whole run, as every later session falls back
  // the same way; after that, each loss is told.
  static void Missing(const char* reason);
  // An output that was missing plays on a device again.
  static void Back();
  // The sound server ran dry; the output now keeps `bufferedMs` buffered.
  static void RanDry(uint32_t bufferedMs);
  // The sound server does not take rewrites of a stream's buffer, so a
  // press waits behind what is buffered. Said once a run.
  static void NoRewrites();
  // The device chosen for `output` ("audio output", "cue output"), stable
  // name `device`, is not there: the output plays on the default device.
  static void DeviceGone(const char* output, const char* device);
  // That device is there again and the output plays on it.
  static void DeviceBack(const char* output, const char* device);

  // Forgets what this run has reached and said, as at the start of a run.
  static void ResetForTest();
};

}  // namespace mixcore
