// The supervisor's states and what moves it from one to the next. Every
// transition is made by the supervisor, in its state's function; the device
// thread only reports (lost, idle) and the opener only answers an open.
//
//   state    renders                  leaves for  when
//   -------  -----------------------  ----------  ---------------------------------------------
//   Opening  nothing (plays held)     Playing     the opener opened the device
//                                     Missing     it did not open, or 0.5 s passed without it
//   Playing  the device thread        Idle        0.5 s of silence rendered: the device closes
//                                     Missing     the device reports it is lost, or it has not
//                                                 called back for 0.5 s (a hung server)
//   Idle     nothing (sleeps)         Opening     a command makes something sound
//   Missing  the silent clock         Playing     an open, asked for once a second, succeeded:
//                                                 what sounds fades in
//   Stopped  nothing                  -           (Stop; the supervisor ends)
//
// An open that misses its deadline stays with the opener; Missing takes its
// device if it comes, and Stop leaves it to the opener to close.
#include "SdlOutput.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <variant>

#include "BufferClock.h"
#include "MixEngine.h"
#include "OutputDevices.h"
#include "OutputReport.h"
#include "PulseOutput.h"
#include "ThreadStart.h"

namespace mixcore {

// An open handed to the opener. The supervisor reads the result once
// `status` is not Pending; `abandoned` (under `mutex`) tells the opener that
// nobody will take the device.
struct SdlDeviceRequest {
  enum Status : int { Pending, Opened, Failed };
  SDL_AudioSpec want{};
  std::shared_ptr<WakeSignal> wake;
  std::atomic<int> status{Pending};
  SDL_AudioDeviceID device = 0;
  uint32_t samples = 0;
  uint32_t heardDelay = 0;  // frames from the callback's buffer to the speaker
  std::string error;
  // The open failed while the sound server's own output would have been
  // chosen now (no SDL driver named, and a server answers).
  bool serverAnswers = false;
  std::string deviceName;  // the chosen device; "" = SDL's default
  int notifyFd = -1;       // written when SDL's device list changes
  bool fellBack = false;   // the chosen device is not listed: the default opened
  std::mutex mutex;
  bool abandoned = false;
};

namespace {

using Clock = WakeSignal::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kAnswerDeadline{500};
constexpr milliseconds kRetryAfter{1000};

std::atomic<bool> deviceBlockedForTest{false};
std::atomic<bool> deviceStalledForTest{false};
std::atomic<bool> opensHeldForTest{false};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// The drivers SDL may use, in its order: those the operator names, else
// every one compiled in except the ones that play nowhere. SDL's PipeWire
// driver is never among them: it does not report a lost device, so a
// restarted PipeWire would leave the program silent without a word.
// PipeWire desktops are served through pipewire-pulse instead.
std::string AllowedDrivers() {
  std::string wanted;
  if (const char* named = std::getenv("SDL_AUDIODRIVER"); named && *named) {
    wanted = named;
  } else {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
      const std::string name = SDL_GetAudioDriver(i);
      if (name == "dummy" || name == "disk") continue;
      wanted += (wanted.empty() ? "" : ",") + name;
    }
  }
  std::string allowed;
  size_t from = 0;
  while (from <= wanted.size()) {
    const size_t comma = std::min(wanted.find(',', from), wanted.size());
    const std::string name = wanted.substr(from, comma - from);
    if (!name.empty() && name != "pipewire") allowed += (allowed.empty() ? "" : ",") + name;
    from = comma + 1;
  }
  return allowed;
}

// SDL's audio subsystem is started once, by the opener at its first open,
// and stays up for the rest of the run.
bool StartAudioSubsystem(std::string& error) {
  static bool started = false;
  if (started) return true;
  // The host owns the process's signals: SDL's own SIGINT/SIGTERM handlers
  // would turn them into quit events nobody reads, and the program would
  // ignore Ctrl+C and kill.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // How desktop mixers (pavucontrol, the PipeWire tools) show the stream.
  // "production" keeps it out of the ducking and corking sound servers
  // apply to music when a call comes in.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Jingler");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Sound board");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "production");
  const std::string drivers = AllowedDrivers();
  if (drivers.empty()) {
    error = "SDL's PipeWire driver is not used, as it cannot tell when its device is lost";
    return false;
  }
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  started = true;
  return true;
}

// The one thread that opens and closes SDL devices. Either may take a
// second or more on a sound server that has gone or stopped answering;
// nobody waits for that. It lives until the process ends and is never
// destroyed.
class Opener {
 public:
  static Opener& Instance() {
    static Opener* opener = new Opener;
    return *opener;
  }

  void Open(std::shared_ptr<SdlDeviceRequest> request) { Push(Job{std::move(request)}); }
  // A device is paused before it comes here, and a paused device never
  // calls back, so its output may be gone before the close is done.
  void Close(SDL_AudioDeviceID device) { Push(Job{device}); }

 private:
  using Job = std::variant<std::shared_ptr<SdlDeviceRequest>, SDL_AudioDeviceID>;

  Opener() = default;

  // The thread starts at the first job, and again at a later one if the
  // system had none to give then; meanwhile jobs are refused.
  void Push(Job job) {
    bool queued = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) {
        std::thread thread;
        running_ = StartThread(ThreadSite::SdlOpener, thread, [this] { Run(); });
        if (running_) thread.detach();
      }
      if (running_) {
        queue_.push_back(std::move(job));
        queued = true;
      }
    }
    if (queued)
      changed_.notify_one();
    else
      Refuse(job);
  }

  // A device is closed here; an open fails at once, and the output retries
  // as after any failed open.
  static void Refuse(Job& job) {
    if (auto* device = std::get_if<SDL_AudioDeviceID>(&job)) {
      SDL_CloseAudioDevice(*device);
      return;
    }
    SdlDeviceRequest& request = *std::get<std::shared_ptr<SdlDeviceRequest>>(job);
    const std::lock_guard<std::mutex> lock(request.mutex);
    request.error = "no thread could be had to open the device";
    request.status.store(SdlDeviceRequest::Failed, std::memory_order_release);
    request.wake->Raise();
  }

  [[noreturn]] void Run() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty(); });
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      if (auto* device = std::get_if<SDL_AudioDeviceID>(&job))
        SDL_CloseAudioDevice(*device);
      else
        Serve(*std::get<std::shared_ptr<SdlDeviceRequest>>(job));
    }
  }

  static void Serve(SdlDeviceRequest& request) {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    std::string error;
    while (opensHeldForTest.load()) std::this_thread::sleep_for(milliseconds(5));
    if (!StartAudioSubsystem(error)) {
    } else if (deviceBlockedForTest.load()) {
      error = "the device is blocked for a test";
    } else {
      // No changes allowed: SDL converts to whatever the device takes, so
      // the engine always renders in the session's own format. The device
      // opens paused and never calls back before the supervisor lets it go.
      // SDL's devices, listed afresh at each open: the output's list of
      // devices under the SDL fallback.
      std::vector<OutputDevice> devices;
      bool listed = false;
      const int count = SDL_GetNumAudioDevices(0);
      for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name == nullptr) continue;
        devices.push_back(OutputDevice{name, name});
        listed |= request.deviceName == name;
      }
      OutputDevices::Instance().Publish(std::move(devices), request.notifyFd);
      request.fellBack = !request.deviceName.empty() && !listed;
      device = SDL_OpenAudioDevice(listed ? request.deviceName.c_str() : nullptr, 0, &request.want,
                                   &have, 0);
      if (device == 0) error = SDL_GetError();
    }
    // SDL keeps the driver it started with (ALSA, when no server answered
    // at the first open): a server that came up since is only found here.
    const bool serverAnswers = device == 0 && UseSoundServerOutput();
    const std::lock_guard<std::mutex> lock(request.mutex);
    if (request.abandoned) {
      if (device != 0) SDL_CloseAudioDevice(device);
      return;
    }
    request.device = device;
    request.error = error;
    request.serverAnswers = serverAnswers;
    request.samples = have.samples;
    // What the window is told to wait for before a play counts as heard:
    // the buffer asked for, and the sound server's share of it.
    uint32_t serverMs = 0;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "pulseaudio") == 0)
      if (const char* ms = std::getenv("PULSE_LATENCY_MSEC"))
        serverMs = static_cast<uint32_t>(std::atoi(ms));
    request.heardDelay = have.samples + serverMs * static_cast<uint32_t>(request.want.freq) / 1000;
    request.status.store(device != 0 ? SdlDeviceRequest::Opened : SdlDeviceRequest::Failed,
                         std::memory_order_release);
    request.wake->Raise();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;  // guarded by mutex_
  bool running_ = false;   // guarded by mutex_
};

}  // namespace

void SdlOutput::SetEnvironmentDefaults() {
  // SDL asks PulseAudio for one callback's worth (8.7 ms at 44.1 kHz), which
  // gapped several times a minute with every core busy; 15 and 20 ms still
  // gapped now and then, 30 ms did not. SDL cannot grow it on an underflow
  // as the program's own PulseAudio output does.
  ::setenv("PULSE_LATENCY_MSEC", "30", 0);
}

void SdlOutput::BlockDeviceForTest(bool blocked) { deviceBlockedForTest.store(blocked); }
void SdlOutput::StallDeviceForTest(bool stalled) { deviceStalledForTest.store(stalled); }
void SdlOutput::HoldOpensForTest(bool held) { opensHeldForTest.store(held); }

SdlOutput::SdlOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd)
    : engine_(engine),
      rate_(rate),
      channels_(channels),
      healthFd_(healthFd),
      bufferFrames_(PreferredBufferFrames(rate)),
      idleGraceFrames_(rate / 2),
      silentBuffer_(static_cast<size_t>(PreferredBufferFrames(rate)) * channels),
      silentClock_(PreferredBufferFrames(rate), rate) {}

SdlOutput::~SdlOutput() { Stop(); }

MixOutputKind SdlOutput::Kind() const {
  return MissingDevice() ? MixOutputKind::Silent : MixOutputKind::Device;
}

bool SdlOutput::Start(const char** error) {
  if (supervisor_.joinable()) return true;
  stopping_.store(false);
  sleeping_.store(false);
  state_ = State::Idle;
  AskForDevice();
  Enter(State::Opening);
  if (StartThread(ThreadSite::SdlSupervisor, supervisor_, [this] { Supervise(); })) return true;
  Settle();
  if (error) *error = "the sound output's thread could not be started";
  return false;
}

void SdlOutput::Stop() {
  if (!supervisor_.joinable()) return;
  stopping_.store(true);
  wake_->Raise();
  supervisor_.join();
  Settle();
}

void SdlOutput::Settle() {
  if (device_ != 0) ReleaseDevice();
  if (request_) {
    // The opener closes the device should it still open.
    const std::lock_guard<std::mutex> lock(request_->mutex);
    request_->abandoned = true;
    if (request_->status.load() == SdlDeviceRequest::Opened)
      Opener::Instance().Close(request_->device);
  }
  request_.reset();
  state_ = State::Idle;
  sleeping_.store(false);
  // A stopped output is missing nothing.
  if (missing_.exchange(false)) NotifyHealth();
}

void SdlOutput::NotifyHealth() {
  if (healthFd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(healthFd_, &one, sizeof one);
}

void SdlOutput::SetMissing(bool missing) {
  if (missing_.exchange(missing, std::memory_order_acq_rel) == missing) return;
  if (missing)
    OutputReport::Missing(error_.c_str());
  else
    OutputReport::Back();
  NotifyHealth();
}

void SdlOutput::Supervise() {
  while (!stopping_.load()) {
    const uint32_t epoch = wake_->Epoch();
    wakeAt_ = Clock::time_point::max();
    for (State before = State::Stopped; before != state_ && !stopping_.load();) {
      before = state_;
      switch (state_) {
        case State::Opening:
          RunOpening();
          break;
        case State::Playing:
          RunPlaying();
          break;
        case State::Idle:
          RunIdle();
          break;
        case State::Missing:
          RunMissing();
          break;
        case State::Stopped:
          return;
      }
    }
    if (stopping_.load()) break;
    wake_->WaitPast(epoch, wakeAt_);
  }
}

void SdlOutput::Enter(State next) {
  if (next == State::Missing) {
    clockRunning_ = false;
    retryAt_ = std::max(retryAt_, Clock::now() + kRetryAfter);
  }
  if (next == State::Playing) SetMissing(false);
  if (next != State::Idle && next != State::Missing)
    sleeping_.store(false, std::memory_order_release);
  state_ = next;
  enteredAt_ = Clock::now();
}

void SdlOutput::RunOpening() {
  if (TakeOpenedDevice()) {
    PlayDevice();
    Enter(State::Playing);
    return;
  }
  if (!request_) {
    Enter(State::Missing);
    return;
  }
  if (Clock::now() >= enteredAt_ + kAnswerDeadline) {
    error_ = "the sound server does not open the device";
    Enter(State::Missing);
    return;
  }
  wakeAt_ = enteredAt_ + kAnswerDeadline;
}

void SdlOutput::RunPlaying() {
  const Report report = report_.load(std::memory_order_acquire);
  if (report == Report::Idle) {
    ReleaseDevice();
    Enter(State::Idle);
    return;
  }
  if (report == Report::Lost) {
    ReleaseDevice();
    error_ = "the device stopped";
    Enter(State::Missing);
    return;
  }
  const auto last =
      Clock::time_point(std::chrono::nanoseconds(lastCallbackNs_.load(std::memory_order_acquire)));
  if (Clock::now() > last + kAnswerDeadline) {
    ReleaseDevice();
    error_ = "the sound server stopped playing";
    Enter(State::Missing);
    return;
  }
  wakeAt_ = last + kAnswerDeadline + milliseconds(1);
}

void SdlOutput::RunIdle() {
  if (engine_.Idle()) {
    sleeping_.store(true, std::memory_order_release);
    return;
  }
  // Something to play after a sleep: it starts on its first frame, as it
  // would have on a device that never closed.
  AskForDevice();
  Enter(State::Opening);
}

void SdlOutput::RunMissing() {
  SetMissing(true);
  if (TakeOpenedDevice()) {
    // The plays went on silently meanwhile: what sounds starts mid-wave.
    if (!engine_.Idle()) engine_.FadeIn();
    PlayDevice();
    Enter(State::Playing);
    return;
  }
  if (!request_) {
    if (Clock::now() >= retryAt_)
      AskForDevice();
    else
      wakeAt_ = std::min(wakeAt_, retryAt_);
  }
  const bool sounding = RunSilentClock();
  sleeping_.store(!sounding, std::memory_order_release);
}

bool SdlOutput::RunSilentClock() {
  if (engine_.Idle()) {
    clockRunning_ = false;
    return false;
  }
  const uint32_t frames = static_cast<uint32_t>(silentBuffer_.size() / channels_);
  if (!clockRunning_) {
    silentClock_.Restart();
    clockRunning_ = true;
  }
  if (Clock::now() >= silentClock_.Due()) {
    engine_.SetHeardDelay(0);
    engine_.Render(silentBuffer_.data(), frames);
    silentClock_.Advance();
  }
  wakeAt_ = std::min(wakeAt_, silentClock_.Due());
  return true;
}

void SdlOutput::AskForDevice() {
  if (request_) return;
  auto request = std::make_shared<SdlDeviceRequest>();
  request->want.freq = static_cast<int>(rate_);
  request->want.format = AUDIO_S16SYS;
  request->want.channels = static_cast<Uint8>(channels_);
  request->want.samples = static_cast<Uint16>(PreferredBufferFrames(rate_));
  request->want.callback = [](void* self, Uint8* stream, int length) {
    Callback(self, stream, length);
  };
  request->want.userdata = this;
  request->wake = wake_;
  request->deviceName = choice_.Name();
  request->notifyFd = healthFd_;
  request_ = request;
  retryAt_ = Clock::now() + kRetryAfter;
  Opener::Instance().Open(std::move(request));
}

bool SdlOutput::TakeOpenedDevice() {
  if (!request_) return false;
  const int status = request_->status.load(std::memory_order_acquire);
  if (status == SdlDeviceRequest::Pending) return false;
  const bool opened = status == SdlDeviceRequest::Opened;
  if (opened) {
    choice_.SetFallenBack(request_->fellBack, healthFd_);
    device_ = request_->device;
    bufferFrames_.store(request_->samples, std::memory_order_relaxed);
    heardDelay_ = request_->heardDelay;
    OutputReport::Reached();
  } else {
    error_ = request_->error;
    if (request_->serverAnswers && !serverAnswers_.exchange(true, std::memory_order_acq_rel))
      NotifyHealth();
  }
  request_.reset();
  return opened;
}

void SdlOutput::PlayDevice() {
  idleFrames_ = 0;
  report_.store(Report::None, std::memory_order_relaxed);
  lastCallbackNs_.store(NowNs(), std::memory_order_relaxed);
  engine_.SetHeardDelay(heardDelay_);
  rendering_.store(true, std::memory_order_release);
  // Unpausing takes the device's lock, which its callback runs under: the
  // callback sees everything this thread did to the engine.
  SDL_PauseAudioDevice(device_, 0);
}

void SdlOutput::ReleaseDevice() {
  // Pausing waits for a callback under way (never for the server: SDL
  // waits for the server outside that lock); afterwards the device never
  // calls back, and this thread is the renderer again.
  SDL_PauseAudioDevice(device_, 1);
  rendering_.store(false, std::memory_order_relaxed);
  Opener::Instance().Close(device_);
  device_ = 0;
}

void SdlOutput::Callback(void* self, uint8_t* stream, int length) {
  auto* output = static_cast<SdlOutput*>(self);
  const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * output->channels_);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  if (deviceStalledForTest.load(std::memory_order_relaxed) ||
      !output->rendering_.load(std::memory_order_acquire)) {
    std::fill(out, out + frames * output->channels_, int16_t{0});
    return;
  }
  output->lastCallbackNs_.store(NowNs(), std::memory_order_release);
  // A lost device goes on calling back, into a buffer nobody hears and at a
  // rate nobody keeps: hand the rendering over to the silent clock.
  if (deviceBlockedForTest.load(std::memory_order_relaxed) ||
      SDL_GetAudioDeviceStatus(output->device_) != SDL_AUDIO_PLAYING) {
    output->rendering_.store(false, std::memory_order_relaxed);
    output->report_.store(Report::Lost, std::memory_order_release);
    output->wake_->Raise();
    std::fill(out, out + frames * output->channels_, int16_t{0});
    return;
  }
  output->engine_.Render(out, frames);
  if (!output->engine_.Idle()) {
    output->idleFrames_ = 0;
    return;
  }
  output->idleFrames_ += frames;
  if (output->idleFrames_ < output->idleGraceFrames_) return;
  // Silent long enough for the server to have played everything out; from
  // here no command is applied until the supervisor has the engine back.
  output->rendering_.store(false, std::memory_order_relaxed);
  output->report_.store(Report::Idle, std::memory_order_release);
  output->wake_->Raise();
}

}  // namespace mixcore
