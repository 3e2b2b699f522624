// The desktop's audio device through SDL2's audio subsystem: the fallback
// where no PulseAudio-protocol server answers (ALSA), or where the operator
// names an SDL driver with SDL_AUDIODRIVER. The device pulls buffers from
// its own thread and each is mixed just in time there. When the device is
// lost, stops calling back, or does not open in time, the output runs on a
// silent real-time clock instead, so plays keep their place and notices
// come on time, and it asks for the device again about once a second,
// fading back in once it opens. When nothing sounds, the device is closed
// and the output sleeps until the next command.
//
// Threads: see the glossary in AudioOutput.h. The public methods belong to
// the UI thread, except where a method says otherwise. The supervisor runs
// the state machine (SdlOutput.cpp) and is the renderer while no device
// plays; the device thread is the renderer while one does; the opener
// opens and closes devices, so that neither the UI thread nor the
// supervisor ever waits inside SDL for a sound server.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AudioOutput.h"
#include "BufferClock.h"
#include "DeviceChoice.h"
#include "WakeSignal.h"

namespace mixcore {

struct SdlDeviceRequest;  // an open handed to the opener

class SdlOutput final : public AudioOutput {
 public:
  // `healthFd`: an eventfd written when the device is lost or found again;
  // -1 for none.
  SdlOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd);
  ~SdlOutput() override;

  // Starts the supervisor, which asks for the device; never waits for it.
  bool Start(const char** error) override;
  // Joins the supervisor (which never sits inside SDL) and hands the
  // device, or the open still under way, to the opener to close.
  void Stop() override;
  // Device while the device is there, Silent while it is missing.
  MixOutputKind Kind() const override;
  uint32_t BufferFrames() const override { return bufferFrames_.load(std::memory_order_relaxed); }
  bool HasOwnThread() const override { return true; }
  void Wake() override { wake_->Raise(); }
  bool Sleeping() const override { return sleeping_.load(std::memory_order_acquire); }
  bool MissingDevice() const override { return missing_.load(std::memory_order_acquire); }
  // Checked by the opener after each open that failed, about once a second
  // while the device is missing; the health fd is written when it turns.
  bool SoundServerAnswers() const override {
    return serverAnswers_.load(std::memory_order_acquire);
  }
  // Taken at the device's next open: SDL cannot move a device that plays.
  void ChooseDevice(const std::string& name) override { choice_.Choose(name); }
  void SetReportName(const char* name) override { choice_.SetLabel(name); }
  bool DeviceFallenBack() const override { return choice_.FallenBack(); }

  // Sets, where the operator has not, the sound server's share of the
  // buffering, which SDL's PulseAudio driver takes from the environment.
  // The process's first thread, before it starts any other: a change of the
  // environment while another thread reads it (Qt does, for the time zone)
  // can crash that thread.
  static void SetEnvironmentDefaults();

  // Test seam, any thread: while blocked, every device counts as lost and
  // none opens, as when the sound server has gone.
  static void BlockDeviceForTest(bool blocked);
  // Test seam, any thread: while stalled, the device's thread hands back
  // nothing, as when the sound server has stopped answering.
  static void StallDeviceForTest(bool stalled);
  // Test seam, any thread: while held, an open waits before it starts, as
  // SDL's open does on a sound server that does not answer.
  static void HoldOpensForTest(bool held);

 private:
  enum class State : uint8_t { Opening, Playing, Idle, Missing, Stopped };
  // What the device's callback reports to the supervisor when it stops
  // rendering.
  enum class Report : uint8_t { None, Lost, Idle };

  static void Callback(void* self, uint8_t* stream, int length);
  void Supervise();
  void RunOpening();
  void RunPlaying();
  void RunIdle();
  void RunMissing();
  void Enter(State next);
  // Hands an open to the opener unless one is under way.
  void AskForDevice();
  // Takes the device of a finished open: true when it opened.
  bool TakeOpenedDevice();
  // Lets the opened device render.
  void PlayDevice();
  // Stops the callback at once and hands the device to the opener to close.
  void ReleaseDevice();
  // One silent-clock buffer when due; false when nothing sounds.
  bool RunSilentClock();
  void SetMissing(bool missing);
  void NotifyHealth();
  // With no supervisor running: gives the device and the request up and
  // leaves the output idle.
  void Settle();

  MixEngine& engine_;
  const uint32_t rate_;
  const uint16_t channels_;
  const int healthFd_;
  std::atomic<uint32_t> bufferFrames_;  // the device's, once it opened
  // Frames of silence rendered to the device before it is closed as idle:
  // long enough for the sound server to play out what it holds.
  const uint64_t idleGraceFrames_;
  std::vector<int16_t> silentBuffer_;  // the silent clock's buffer
  BufferClock silentClock_;

  // Supervisor (the UI thread before Start and after Stop).
  State state_ = State::Idle;
  WakeSignal::Clock::time_point enteredAt_{};
  WakeSignal::Clock::time_point wakeAt_{};
  WakeSignal::Clock::time_point retryAt_{};    // when Missing asks for the device again
  std::shared_ptr<SdlDeviceRequest> request_;  // an open handed to the opener
  uint32_t device_ = 0;                        // SDL's device id, 0 = none
  uint32_t heardDelay_ = 0;                    // frames from rendering to hearing, on the device
  bool clockRunning_ = false;
  std::string error_;  // why the device did not open last

  // Device thread.
  uint64_t idleFrames_ = 0;  // silent frames in a row

  std::atomic<bool> rendering_{false};  // the callback may render
  std::atomic<Report> report_{Report::None};
  std::atomic<int64_t> lastCallbackNs_{0};  // steady clock, when the device last called back
  std::atomic<bool> missing_{false};
  std::atomic<bool> sleeping_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serverAnswers_{false};
  // Raised for the supervisor: a command, a report, an open done, a stop.
  // Shared with the opener, which may finish an open after Stop.
  std::shared_ptr<WakeSignal> wake_ = std::make_shared<WakeSignal>();
  std::thread supervisor_;
  DeviceChoice choice_;
};

}  // namespace mixcore
