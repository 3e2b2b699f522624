// The desktop's audio device through SDL2's audio subsystem, kept going
// through a show: the device pulls buffers from its own thread and each is
// mixed just in time there. When the device is lost (the sound server went
// away) or does not open, the output runs on a silent real-time clock
// instead, so plays keep their place and notices come on time, and it tries
// the device again about once a second, fading back in once it opens. When
// nothing sounds, the device is closed and the output sleeps until the
// next command.
//
// Threads: the public methods belong to the UI thread, except where a
// method says otherwise. A supervisor thread of the output's own opens and
// closes the device and renders on the silent clock; the renderer is the
// device's thread while the device runs, else the supervisor.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "AudioOutput.h"
#include "WakeSignal.h"

namespace mixcore {

class SdlOutput final : public AudioOutput {
 public:
  // `healthFd`: an eventfd written when the device is lost or found again;
  // -1 for none.
  SdlOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd);
  ~SdlOutput() override;

  // Opens the device and starts the supervisor. False when the device did
  // not open (`error` says why); the output runs all the same, silently.
  bool Start(const char** error) override;
  void Stop() override;
  // Device while the device is there, Silent while it is missing.
  MixOutputKind Kind() const override;
  uint32_t BufferFrames() const override { return bufferFrames_.load(std::memory_order_relaxed); }
  bool HasOwnThread() const override { return true; }
  void Wake() override { wake_.Raise(); }
  bool Sleeping() const override { return sleeping_.load(std::memory_order_acquire); }
  bool MissingDevice() const override { return missing_.load(std::memory_order_acquire); }

  // Test seam, any thread: while blocked, every device counts as lost and
  // none opens, as when the sound server has gone.
  static void BlockDeviceForTest(bool blocked);

 private:
  // What the device's callback does with the buffers it is asked for.
  enum class Phase : uint8_t { Render, Silence };
  // What the callback reports to the supervisor when it stops rendering.
  enum class Report : uint8_t { None, Lost, Idle };

  static void Callback(void* self, uint8_t* stream, int length);
  void Supervise();
  // Opens the device paused and lets it render; false (and `error_` set)
  // when it does not open. Supervisor, or the UI thread before it starts.
  bool RunDevice(bool fadeIn);
  // Stops the callback at once and closes the device off this thread.
  void ReleaseDevice();
  void SetMissing(bool missing);
  // Wakes the UI thread, which reads the health there.
  void NotifyHealth();

  MixEngine& engine_;
  const uint32_t rate_;
  const uint16_t channels_;
  const int healthFd_;
  std::atomic<uint32_t> bufferFrames_;  // the device's, once it opened
  // Frames of silence rendered to the device before it is closed as idle:
  // long enough for the sound server to play out what it holds.
  const uint64_t idleGraceFrames_;
  std::vector<int16_t> silentBuffer_;  // the silent clock's buffer
  std::string error_;                  // why the device did not open last

  uint32_t device_ = 0;  // SDL's device id, 0 = none; supervisor (UI before Start)
  std::atomic<Phase> phase_{Phase::Silence};
  std::atomic<Report> report_{Report::None};
  uint64_t idleFrames_ = 0;  // device thread: silent frames in a row
  bool raised_ = false;      // device thread: its priority was raised
  std::atomic<bool> missing_{false};
  std::atomic<bool> sleeping_{false};
  std::atomic<bool> stopping_{false};
  WakeSignal wake_;  // raised for the supervisor: a command, a report, a stop
  std::thread supervisor_;
};

}  // namespace mixcore
