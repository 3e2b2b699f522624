// Where a session's mixed frames go. An output that runs on a thread of its
// own calls MixEngine::Render from there between Start and Stop; the offline
// output has no thread and is rendered by the UI thread on demand.
//
// The threads of the mixer library, and their rules (the other headers
// refer to this list), each with what checks it. "TSan": the ThreadSanitizer
// stage of scripts/sanitizers.sh (mixer and session tests, SDL's dummy
// driver). "Pulse": mixer_pulse_output, beside a private server (and ASan).
//   UI thread     The thread of the program's window, which makes every
//                 Mix* call. It never waits on a sound server, directly or
//                 by joining a thread that may: connecting, opening,
//                 closing and stopping an output return at once. Its only
//                 bounded waits are on the renderer (a fade of a few
//                 buffers: 100 ms at most while it stalls, 400 ms while it
//                 moves on slowly) and, in MixEndLoads, on loads told to
//                 stop. Checked: SdlOutputOpen.* and, in Pulse,
//                 Both/Outputs.StopReturnsAtOnceWhileTheServerHangs/Pulse.
//   renderer      The one thread at a time that may call MixEngine::Render
//                 and the other "Renderer" calls: the output's loop or
//                 device thread while the output runs, its silent-clock
//                 thread while it has no device, else the UI thread. Inside
//                 them it touches preallocated state and atomics only: no
//                 allocation, no lock another thread may hold for long, no
//                 host code; its only system calls are wakes (the notice
//                 eventfd, a futex). Checked: races by TSan (Race.*), flat
//                 memory by bench/soak_bench; allocation and locks by review.
//   loop thread   PulseOutput's libpulse threaded main loop, lock held: the
//                 renderer while that output runs, rendering each piece the
//                 server asks for between pa_stream_begin_write and _write.
//                 Outside Render it makes every libpulse call of the output
//                 (libpulse allocates), raises its priority once, writes
//                 the health eventfd, and prints through OutputReport on a
//                 loss, a return and an underflow. It learns the server's
//                 sinks, publishes them to OutputDevices and moves its
//                 stream to the chosen one (PulseSinkFollower), taking
//                 DeviceChoice's short lock to read the choice. A session's
//                 cue output is a second such loop, on its own engine. The UI thread takes its
//                 lock only to set the loop up and to tear it down. Checked:
//                 Pulse (PulseServer.*, Both/Outputs.*/Pulse); not TSan.
//   device thread SDL's audio thread, calling SdlOutput's callback: the
//                 renderer while the device plays; besides Render it asks
//                 the device's status, stores atomics and wakes the
//                 supervisor. Checked: TSan (Both/Outputs.*/Sdl, DeviceOutput.*).
//   supervisor    SdlOutput's own thread: renders on the silent clock and
//                 hands the device's opening and closing to the opener;
//                 prints through OutputReport. Checked with the device thread.
//   opener        One thread for the whole run that opens and closes SDL
//                 devices, which may take seconds on a hung server. Nobody
//                 joins it or waits for it without a deadline. Checked:
//                 SdlOutputOpen.AHangingOpenHoldsNothingUp.
//   load threads  LoadJob's, at a lower priority, and StretchPool's workers
//                 within them: libsndfile, libsoxr and allocation, sharing
//                 only the source and a PassBudget; never a session or the
//                 engine. Checked: BackgroundLoad.*, Control.*, Stretches.*
//                 under TSan and ASan.
//   reaper        WaveReaper's worker, at a lower priority: frees large
//                 waves, nothing else. Checked: Release.*, LeakSanitizer.
//
// Threads: every method is called on the UI thread only, except where a
// method says otherwise.
#pragma once

#include <cstdint>
#include <string>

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
  // Any thread. True once an output that stands in for the sound server's
  // own (made while no server answered, see UseSoundServerOutput) has no
  // device and finds that a server answers now: its session should move to
  // PulseOutput.
  virtual bool SoundServerAnswers() const { return false; }

  // The device to play on, by its stable name ("" = the server's default),
  // from now on: a running output moves to it. Outputs without devices
  // ignore it.
  virtual void ChooseDevice(const std::string& name) { (void)name; }
  // How the output's stderr lines about its device name it ("audio
  // output", "cue output"); lives for the run. Before Start.
  virtual void SetReportName(const char* name) { (void)name; }
  // Any thread. True while the chosen device is not there and the output
  // plays on the default device instead.
  virtual bool DeviceFallenBack() const { return false; }
};

// The buffer a session asks of an output at `rate`: 8.7 ms at 44.1 kHz,
// 11.6 ms below, small enough for a key press to be heard at once.
uint32_t PreferredBufferFrames(uint32_t rate);

}  // namespace mixcore
