#include "SdlOutput.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "BufferClock.h"
#include "MixEngine.h"

namespace mixcore {
namespace {

using Clock = WakeSignal::Clock;

std::atomic<bool> deviceBlockedForTest{false};

// SDL keeps one table of open devices and fills it without a lock of its
// own: every open of the process goes through this mutex.
std::mutex& OpenMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: used until exit
  return *mutex;
}

// Sets an environment variable that the operator has not set. Called
// before the audio subsystem starts, while no library thread reads it.
void SetDefault(const char* name, const char* value) { ::setenv(name, value, 0); }

// SDL's audio subsystem is started once, at the first device opened, and
// stays up for the rest of the run. Call with OpenMutex held.
bool StartAudioSubsystem(std::string& error) {
  static bool started = false;
  if (started) return true;
  // The host owns the process's signals: SDL's own SIGINT/SIGTERM handlers
  // would turn them into quit events nobody reads, and the program would
  // ignore Ctrl+C and kill.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // How desktop mixers (pavucontrol, the PipeWire tools) show the stream.
  // "production" keeps it out of the ducking and corking sound servers
  // apply to music when a call comes in. The icon name has no SDL hint;
  // libpulse takes it from the environment.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Jingler");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Sound board");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "production");
  SetDefault("PULSE_PROP_application.icon_name", "io.github.jingler.Jingler");
  // The sound server's share of the buffering. SDL asks PulseAudio for one
  // callback's worth (8.7 ms at 44.1 kHz), which gapped several times a
  // minute with every core busy; 15 and 20 ms still gapped now and then, 30
  // ms did not. No gap comes before a few milliseconds of latency. The
  // operator may set it otherwise.
  SetDefault("PULSE_LATENCY_MSEC", "30");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  started = true;
  return true;
}

// Closes devices on a thread of its own. SDL's close waits for the device's
// thread, which may sit a second or more waiting on a sound server that has
// gone or a null sink that sleeps; nobody should wait for that. A device is
// paused before it comes here, and a paused device never calls back, so
// its output may be gone before the close completes. The closer lives until
// the process ends and is never destroyed.
class DeviceCloser {
 public:
  static DeviceCloser& Instance() {
    static DeviceCloser* closer = new DeviceCloser;
    return *closer;
  }

  void CloseLater(SDL_AudioDeviceID device) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(device);
      ++pending_;
    }
    changed_.notify_all();
  }

  // Waits until every close handed over so far is done or `limit` passes;
  // true when there were any. Some drivers open only one device at a time.
  bool WaitForCloses(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_ == 0) return false;
    changed_.wait_for(lock, limit, [this] { return pending_ == 0; });
    return true;
  }

 private:
  DeviceCloser() { std::thread([this] { Run(); }).detach(); }

  [[noreturn]] void Run() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty(); });
      const SDL_AudioDeviceID device = queue_.front();
      queue_.pop_front();
      lock.unlock();
      SDL_CloseAudioDevice(device);
      lock.lock();
      --pending_;
      lock.unlock();
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<SDL_AudioDeviceID> queue_;
  size_t pending_ = 0;  // handed over, not yet closed
};

// SDL raises its audio thread only as far as nice -20 (with the rights,
// or through RealtimeKit on a desktop), which still shares the cores with
// every busy program. Where the system allows real-time scheduling (root,
// or an RLIMIT_RTPRIO as audio groups get), the thread takes a low
// real-time priority, below the sound server's own threads; elsewhere this
// fails and changes nothing. Called once on the device's thread.
void RaiseAudioThread() {
  sched_param param{};
  param.sched_priority = 4;
  [[maybe_unused]] const int failed = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

void ReportHealth(bool missing, const std::string& reason) {
  if (missing)
    std::fprintf(stderr, "jingler: the audio output was lost (%s); playing silently meanwhile\n",
                 reason.empty() ? "the device stopped" : reason.c_str());
  else
    std::fprintf(stderr, "jingler: the audio output is back\n");
}

}  // namespace

void SdlOutput::BlockDeviceForTest(bool blocked) { deviceBlockedForTest.store(blocked); }

SdlOutput::SdlOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd)
    : engine_(engine),
      rate_(rate),
      channels_(channels),
      healthFd_(healthFd),
      bufferFrames_(PreferredBufferFrames(rate)),
      idleGraceFrames_(rate / 2),
      silentBuffer_(static_cast<size_t>(PreferredBufferFrames(rate)) * channels) {}

SdlOutput::~SdlOutput() { Stop(); }

MixOutputKind SdlOutput::Kind() const {
  return MissingDevice() ? MixOutputKind::Silent : MixOutputKind::Device;
}

bool SdlOutput::Start(const char** error) {
  if (supervisor_.joinable()) return true;
  stopping_.store(false);
  sleeping_.store(false);
  const bool opened = RunDevice(false);
  missing_.store(!opened, std::memory_order_release);
  if (!opened) {
    if (error) *error = error_.c_str();
    NotifyHealth();
  }
  supervisor_ = std::thread([this] { Supervise(); });
  return opened;
}

void SdlOutput::Stop() {
  if (!supervisor_.joinable()) return;
  stopping_.store(true);
  wake_.Raise();
  supervisor_.join();
  if (device_ != 0) ReleaseDevice();
  sleeping_.store(false);
  // A stopped output is missing nothing.
  if (missing_.exchange(false)) NotifyHealth();
}

void SdlOutput::NotifyHealth() {
  if (healthFd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(healthFd_, &one, sizeof one);
}

bool SdlOutput::RunDevice(bool fadeIn) {
  SDL_AudioDeviceID device = 0;
  {
    const std::lock_guard<std::mutex> lock(OpenMutex());
    if (!StartAudioSubsystem(error_)) return false;
    if (deviceBlockedForTest.load()) {
      error_ = "the device is blocked for a test";
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate_);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels_);
    want.samples = static_cast<Uint16>(PreferredBufferFrames(rate_));
    want.callback = [](void* self, Uint8* stream, int length) { Callback(self, stream, length); };
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes, so the
    // engine always renders in the session's own format. The device opens
    // paused and never calls back before it is let go below.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0 && DeviceCloser::Instance().WaitForCloses(std::chrono::milliseconds(500)))
      device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      error_ = SDL_GetError();
      return false;
    }
    bufferFrames_.store(have.samples, std::memory_order_relaxed);
  }
  device_ = device;
  idleFrames_ = 0;
  raised_ = false;
  report_.store(Report::None, std::memory_order_relaxed);
  // Coming back after a gap: the plays went on silently, so their sound
  // starts mid-wave and is faded in.
  if (fadeIn) engine_.FadeIn();
  phase_.store(Phase::Render, std::memory_order_release);
  // Unpausing takes the device's lock, which its callback runs under: the
  // callback sees everything this thread did to the engine.
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlOutput::ReleaseDevice() {
  // Pausing waits for a callback under way; afterwards the device never
  // calls back, and this thread is the renderer again.
  SDL_PauseAudioDevice(device_, 1);
  phase_.store(Phase::Silence, std::memory_order_relaxed);
  DeviceCloser::Instance().CloseLater(device_);
  device_ = 0;
}

void SdlOutput::SetMissing(bool missing) {
  if (missing_.exchange(missing, std::memory_order_acq_rel) == missing) return;
  ReportHealth(missing, missing ? error_ : std::string());
  NotifyHealth();
}

void SdlOutput::Callback(void* self, uint8_t* stream, int length) {
  auto* output = static_cast<SdlOutput*>(self);
  const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * output->channels_);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  if (output->phase_.load(std::memory_order_acquire) != Phase::Render) {
    std::fill(out, out + frames * output->channels_, int16_t{0});
    return;
  }
  // A lost device goes on calling back, into a buffer nobody hears and at a
  // rate nobody keeps: hand the rendering over to the silent clock.
  if (deviceBlockedForTest.load(std::memory_order_relaxed) ||
      SDL_GetAudioDeviceStatus(output->device_) != SDL_AUDIO_PLAYING) {
    output->phase_.store(Phase::Silence, std::memory_order_relaxed);
    output->report_.store(Report::Lost, std::memory_order_release);
    output->wake_.Raise();
    std::fill(out, out + frames * output->channels_, int16_t{0});
    return;
  }
  if (!output->raised_) {
    RaiseAudioThread();
    output->raised_ = true;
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
  output->phase_.store(Phase::Silence, std::memory_order_relaxed);
  output->report_.store(Report::Idle, std::memory_order_release);
  output->wake_.Raise();
}

void SdlOutput::Supervise() {
  const uint32_t silentFrames = static_cast<uint32_t>(silentBuffer_.size() / channels_);
  BufferClock clock(silentFrames, rate_);
  auto nextTry = Clock::now() + std::chrono::seconds(1);
  // The device is gone: the silent clock takes over from now, and the
  // device is tried again in a second.
  const auto goSilent = [&] {
    SetMissing(true);
    clock.Restart();
    nextTry = clock.Due() + std::chrono::seconds(1);
  };
  while (!stopping_.load()) {
    const uint32_t epoch = wake_.Epoch();
    if (device_ != 0) {
      // The device renders; wait for its callback to hand the engine back.
      const Report report = report_.load(std::memory_order_acquire);
      if (report == Report::None) {
        wake_.WaitPast(epoch, Clock::time_point::max());
        continue;
      }
      ReleaseDevice();
      if (report == Report::Lost) {
        error_ = "the device stopped";
        goSilent();
      }
      continue;
    }
    // No device: this thread is the renderer.
    const bool idle = engine_.Idle();
    if (!MissingDevice()) {
      if (idle) {
        sleeping_.store(true, std::memory_order_release);
        wake_.WaitPast(epoch, Clock::time_point::max());
        continue;
      }
      sleeping_.store(false, std::memory_order_release);
      // Something to play after a sleep: it starts on its first frame, as
      // it would have on a device that never closed.
      if (!RunDevice(false)) goSilent();
      continue;
    }
    auto now = Clock::now();
    if (now >= nextTry) {
      if (RunDevice(!idle)) {
        sleeping_.store(false, std::memory_order_release);
        SetMissing(false);
        continue;
      }
      nextTry = now + std::chrono::seconds(1);
    }
    if (idle) {
      // Nothing to keep time for; wake for the next command or try.
      sleeping_.store(true, std::memory_order_release);
      wake_.WaitPast(epoch, nextTry);
      clock.Restart();
      continue;
    }
    sleeping_.store(false, std::memory_order_release);
    if (now >= clock.Due()) {
      engine_.Render(silentBuffer_.data(), silentFrames);
      clock.Advance();
      continue;
    }
    wake_.WaitPast(epoch, std::min(clock.Due(), nextTry));
  }
}

}  // namespace mixcore
