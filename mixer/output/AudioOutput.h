// Where a session's mixed frames go. An output that runs on a thread of its
// own calls MixEngine::Render from there between Start and Stop; the offline
// output has no thread and is rendered by the UI thread on demand.
//
// The threads of the mixer library, what each may do, and where the rule is
// checked (the other headers refer to this list). "The TSan stage" is
// scripts/sanitizers.sh's ThreadSanitizer run of the mixer and session
// tests on SDL's dummy driver; "the pulse tests" are mixer_pulse_output,
// the mixer tests beside a private PulseAudio server (also under ASan).
//
//   UI thread     The thread of the program's window. It makes every Mix*
//                 call; it may allocate, lock and write stderr. It never
//                 waits on a sound server, directly or by joining a thread
//                 that may: connecting, opening, closing and stopping an
//                 output return at once. Its only waits are bounded: on the
//                 renderer (a fade of a few buffers, 100 ms at most), and in
//                 MixEndLoads at the end of the run, on load threads told to
//                 stop (a block of the loader's) and the reaper. Checked by
//                 Both/Outputs.StopReturnsAtOnceWhileTheServerHangs (the
//                 pulse tests) and SdlOutputOpen.AHangingOpenHoldsNothingUp.
//   renderer      The one thread at a time that may call MixEngine::Render
//                 and the engine's other "Renderer" calls: the output's
//                 loop, device or clock thread while the output runs, else
//                 the UI thread. Inside those calls it touches preallocated
//                 state and atomics only: no allocation, no lock another
//                 thread may hold for long, no host code, and no system
//                 call but wakes (the notice eventfd, a futex). Races with
//                 the UI thread are checked by the TSan stage
//                 (Race.UiCallsWhileTheAudioThreadRenders and the output
//                 tests); flat memory over an hour by bench/soak_bench. No
//                 test catches an allocation or a lock as such: review does.
//   loop thread   PulseOutput's libpulse threaded main loop, with the loop's
//                 lock held. It is the renderer while that output runs:
//                 its write callback renders each piece the server asks
//                 for between pa_stream_begin_write and pa_stream_write.
//                 Outside Render it makes every libpulse call of the output
//                 (context, stream, buffer sizes, latency), allocating as
//                 libpulse does; raises its own priority once; reads its
//                 wake eventfd and timerfd; writes the health eventfd on a
//                 loss or a return; and writes stderr through OutputReport
//                 on a loss, a return and an underflow ("ran dry"). The UI
//                 thread takes the loop's lock only to set the loop up and
//                 to tear it down. Checked by the pulse tests
//                 (PulseServer.*, Both/Outputs.*/Pulse), not under TSan.
//   device thread SDL's audio thread, calling SdlOutput's callback: the
//                 renderer while the device plays. Besides Render it asks
//                 SDL the device's status, stores atomics (the time of the
//                 call, a loss or an idle seen) and wakes the supervisor
//                 (a futex). Checked
//                 by the TSan stage (Both/Outputs.*/Sdl, DeviceOutput.*,
//                 SdlOutputStall.AStalledDeviceIsTold).
//   supervisor    SdlOutput's own thread: the renderer on the silent clock
//                 while the device is missing; hands the device's opening
//                 and closing to the opener; pauses and unpauses the
//                 device; writes the health eventfd and, through
//                 OutputReport, stderr. Checked with the device thread.
//   clock thread  SilentOutput's thread: the renderer on a real-time clock,
//                 sleeping on a futex between buffers. Checked by
//                 SilentOutput.* and Race.*/Silent under TSan.
//   opener        One thread for the whole run that opens and closes SDL
//                 devices, which may take seconds on a hung server. Nobody
//                 joins it or waits for it without a deadline. Checked by
//                 SdlOutputOpen.AHangingOpenHoldsNothingUp.
//   load threads  One per background load (LoadJob, "jingler-load"), at a
//                 lower priority, running the loader: libsndfile, libsoxr,
//                 allocation. It never touches a session or the engine; the
//                 wave joins a session when the UI thread lands it. It
//                 writes the notice eventfd once, when it ends.
//   stretch       StretchPool's workers, within one load's thread's pass:
//   workers       each converts a stretch with a decoder of its own; they
//                 share only the source and the load's PassBudget (atomics).
//                 Load threads and workers are checked by BackgroundLoad.*,
//                 Stretches.MatchASinglePass and Control.ShowsProgressAndCancels,
//                 under TSan and ASan.
//   reaper        WaveReaper's one worker, at a lower priority, while there
//                 are large waves to free: it frees them and nothing else.
//                 Checked by Release.* and LeakSanitizer in the ASan stage.
//
// Threads: every method is called on the UI thread only, except where a
// method says otherwise.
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
