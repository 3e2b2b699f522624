// The states of the loop thread and what moves it from one to the next.
// Every transition is made by that thread, in its state's function; the
// UI thread only starts, wakes and stops the loop.
//
//   state       renders                 leaves for        when
//   ----------  ----------------------  ----------------  --------------------------------------
//   Connecting  silent clock if missing  Idle              context ready, nothing sounds
//               (else holds the plays)   Opening           context ready, something sounds
//                                        Missing           context failed, or 0.5 s without ready
//   Idle        nothing (sleeps)         Opening           a command makes something sound
//                                        Missing           context failed (the server went away)
//   Opening     silent clock if missing  Playing           stream ready
//               (else holds the plays)   Missing           stream or context failed, or 0.5 s
//                                                          without ready
//   Playing     each piece the server    Idle              0.5 s of silence rendered: stream closed
//               asks for, just in time   Missing           stream or context failed, or no
//                                                          request for 0.5 s (a hung server)
//   Missing     silent clock             Connecting        a second after it began: a new context
//   Stopped     nothing                  -                 (Stop; the loop thread ends)
//
// "Missing" is what the window shows as "no sound output"; it is set on
// entering Missing and cleared when a stream plays again or a connection
// comes back with nothing to play. Entering Missing drops the stream and the
// context without waiting for the server: a hung server's socket is simply
// closed, and the next connection is a fresh one, as after a restart.
#include "PulseOutput.h"

#include <SDL_thread.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BufferClock.h"
#include "MixEngine.h"
#include "OutputReport.h"
#include "PulseSinkFollower.h"
#include "ThreadStart.h"

namespace mixcore {
namespace {

using Clock = WakeSignal::Clock;
using std::chrono::milliseconds;

// How long the server may take to answer a connection or a new stream, and
// to ask for the next piece while a stream plays, before it counts as hung.
constexpr milliseconds kAnswerDeadline{500};
constexpr milliseconds kRetryAfter{1000};

// The latency the streams ask for. 10 ms is heard as instant and plays
// without gaps on a quiet machine. Each underflow the server reports adds
// a step. The cap is 40 ms: with every core busy, a non-realtime server
// still gapped at 15-20 ms and stopped gapping at 30 ms, so 40 ms leaves
// room for a worse machine while a press stays well under the 50 ms at
// which a cue is heard late.
constexpr uint32_t kStartLatencyUs = 10000;
constexpr uint32_t kLatencyStepUs = 5000;
constexpr uint32_t kMaxLatencyUs = 40000;
std::atomic<uint32_t> latencyTargetUs{kStartLatencyUs};

enum class State : uint8_t { Connecting, Idle, Opening, Playing, Missing, Stopped };

pa_proplist* Describe() {
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Jingler");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "io.github.jingler.Jingler");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "io.github.jingler.Jingler");
  // "production" keeps the stream out of the ducking and corking that
  // servers apply to music when a call comes in.
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
  return props;
}

bool SocketAccepts(const std::string& path) {
  if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool accepted = result == 0 || errno == EINPROGRESS || errno == EAGAIN;
  ::close(fd);
  return accepted;
}

}  // namespace

struct PulseOutput::Loop {
  explicit Loop(PulseOutput& output)
      : engine(output.engine_),
        rate(output.rate_),
        channels(output.channels_),
        healthFd(output.healthFd_),
        missing(output.missing_),
        sleeping(output.sleeping_),
        bufferFrames(output.bufferFrames_),
        silentFrames(PreferredBufferFrames(rate)),
        silent(static_cast<size_t>(silentFrames) * channels),
        clock(silentFrames, rate),
        sinks(output.choice_, output.healthFd_, [](void* self) { static_cast<Loop*>(self)->Step(); }, this) {}

  // ---- set up and torn down by the UI thread ----
  bool Begin(std::string& error);
  void End();

  // ---- loop thread, with the loop's lock held ----
  void Step();
  void StepOnce();
  void Enter(State next);
  void RunConnecting();
  void RunIdle();
  void RunOpening();
  void RunPlaying();
  void RunMissing();
  void RunSilentClock();
  // The server has until the deadline after the state was entered to answer;
  // past it the output goes missing for `reason`. Until then the clock keeps
  // the engine paced if the output was already missing.
  void WaitForAnswer(const char* reason);
  // Marks the output asleep unless a command came meanwhile; true when it
  // sleeps.
  bool SleepIfIdle();
  void WakeAt(Clock::time_point when) { wakeAt = std::min(wakeAt, when); }
  void ArmTimer();
  bool NewContext();
  bool NewStream();
  void DropStream();
  void DropContext();
  void SetMissing(bool value, const char* reason);
  void Notify();
  void OnWrite(size_t bytes);
  void OnUnderflow();

  static void ContextChanged(pa_context*, void* self) { static_cast<Loop*>(self)->Step(); }
  static void StreamChanged(pa_stream*, void* self) { static_cast<Loop*>(self)->Step(); }
  static void StreamMoved(pa_stream*, void* self) { static_cast<Loop*>(self)->Step(); }
  static void Writable(pa_stream*, size_t bytes, void* self) { static_cast<Loop*>(self)->OnWrite(bytes); }
  static void Underflowed(pa_stream*, void* self) { static_cast<Loop*>(self)->OnUnderflow(); }
  static void FdReady(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = ::read(fd, &count, sizeof count);
    static_cast<Loop*>(self)->Step();
  }

  MixEngine& engine;
  const uint32_t rate;
  const uint16_t channels;
  const int healthFd;
  // The output's, read by any thread.
  std::atomic<bool>& missing;
  std::atomic<bool>& sleeping;
  std::atomic<uint32_t>& bufferFrames;
  const uint32_t silentFrames;
  std::vector<int16_t> silent;  // the silent clock's buffer

  pa_threaded_mainloop* mainloop = nullptr;
  pa_mainloop_api* api = nullptr;
  int wakeFd = -1;   // eventfd: the UI thread's wake, and the loop's own "step again"
  int timerFd = -1;  // timerfd: the next deadline or silent-clock buffer
  pa_io_event* wakeEvent = nullptr;
  pa_io_event* timerEvent = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;

  State state = State::Connecting;
  Clock::time_point enteredAt{};
  Clock::time_point wakeAt = Clock::time_point::max();
  Clock::time_point lastRequest{};  // the server last asked for a piece
  BufferClock clock;
  bool clockRunning = false;
  bool closeWanted = false;  // the idle grace is over: close the stream
  bool raised = false;       // the loop thread took the priority the desktop grants
  bool stepping = false;     // inside Step
  bool stepAgain = false;    // something happened during Step
  uint64_t idleFrames = 0;   // silent frames in a row handed to the stream
  size_t pieceBytes = 0;     // the stream's minreq: the size of each write
  uint32_t streamLatencyUs = 0;
  std::string lastReason;
  PulseSinkFollower sinks;  // the chosen device, and the server's sinks
};

// ---------------------------------------------------------------------------
// Set up and torn down by the UI thread.

bool PulseOutput::Loop::Begin(std::string& error) {
  mainloop = pa_threaded_mainloop_new();
  wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (mainloop == nullptr || wakeFd < 0 || timerFd < 0) {
    error = "the sound output's thread could not be made";
    return false;
  }
  api = pa_threaded_mainloop_get_api(mainloop);
  wakeEvent = api->io_new(api, wakeFd, PA_IO_EVENT_INPUT, FdReady, this);
  timerEvent = api->io_new(api, timerFd, PA_IO_EVENT_INPUT, FdReady, this);
  pa_threaded_mainloop_set_name(mainloop, "jingler-pulse");
  if (!ThreadAllowed(ThreadSite::PulseLoop) || pa_threaded_mainloop_start(mainloop) < 0) {
    error = "the sound output's thread could not be started";
    return false;
  }
  pa_threaded_mainloop_lock(mainloop);
  stepping = true;
  Enter(State::Connecting);
  if (!NewContext()) Enter(State::Missing);
  stepping = false;
  pa_threaded_mainloop_unlock(mainloop);
  // The loop thread takes the first step.
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
  return true;
}

void PulseOutput::Loop::End() {
  if (mainloop != nullptr) {
    pa_threaded_mainloop_lock(mainloop);
    // Closing the socket is all the server is told; nothing here waits
    // for an answer.
    DropStream();
    DropContext();
    state = State::Stopped;
    if (wakeEvent) api->io_free(wakeEvent);
    if (timerEvent) api->io_free(timerEvent);
    pa_threaded_mainloop_unlock(mainloop);
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
  }
  if (wakeFd >= 0) ::close(wakeFd);
  if (timerFd >= 0) ::close(timerFd);
  if (missing.exchange(false)) Notify();
}

// ---------------------------------------------------------------------------
// The loop thread.

void PulseOutput::Loop::Step() {
  // libpulse calls back from inside some calls (a connect reports
  // "connecting" at once): such a step is taken after the current one.
  if (stepping) {
    stepAgain = true;
    return;
  }
  stepping = true;
  do {
    stepAgain = false;
    StepOnce();
  } while (stepAgain && state != State::Stopped);
  stepping = false;
}

void PulseOutput::Loop::StepOnce() {
  wakeAt = Clock::time_point::max();
  // A state may hand over to the next one at once; each function runs
  // until the state it leaves the loop in waits for something.
  for (int round = 0; round < 8; ++round) {
    const State before = state;
    switch (state) {
      case State::Connecting: RunConnecting(); break;
      case State::Idle: RunIdle(); break;
      case State::Opening: RunOpening(); break;
      case State::Playing: RunPlaying(); break;
      case State::Missing: RunMissing(); break;
      case State::Stopped: return;
    }
    if (state == before) break;
    wakeAt = Clock::time_point::max();
  }
  if (state != State::Stopped) sinks.Follow(state == State::Playing ? stream : nullptr);
  ArmTimer();
}

void PulseOutput::Loop::Enter(State next) {
  if (next == State::Missing) {
    DropStream();
    DropContext();
  }
  if (next != State::Connecting && next != State::Opening && next != State::Missing)
    clockRunning = false;
  if (next == State::Playing) {
    // The plays went on silently meanwhile: their sound starts mid-wave.
    if (missing.load(std::memory_order_relaxed) && !engine.Idle()) engine.FadeIn();
    SetMissing(false, nullptr);
    lastRequest = Clock::now();
    idleFrames = 0;
    closeWanted = false;
  }
  // Connecting or opening with nothing heard yet, nothing would need a
  // fade: the output counts as asleep until its stream plays.
  const bool holding = (next == State::Connecting || next == State::Opening) &&
                       !missing.load(std::memory_order_relaxed);
  if (holding) sleeping.store(true, std::memory_order_seq_cst);
  else if (next == State::Playing) sleeping.store(false, std::memory_order_release);
  state = next;
  enteredAt = Clock::now();
}

void PulseOutput::Loop::RunConnecting() {
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      OutputReport::Reached();
      sinks.Attach(context);
      if (engine.Idle()) {
        SetMissing(false, nullptr);
        Enter(State::Idle);
      } else {
        // A chosen sink is asked for only once the server has said it is there.
        if (!sinks.ReadyToOpen()) break;
        Enter(NewStream() ? State::Opening : State::Missing);
      }
      return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      lastReason = pa_strerror(pa_context_errno(context));
      Enter(State::Missing);
      return;
    default:
      break;
  }
  WaitForAnswer("the sound server does not answer");
}

void PulseOutput::Loop::RunIdle() {
  if (pa_context_get_state(context) != PA_CONTEXT_READY) {
    lastReason = "the sound server went away";
    Enter(State::Missing);
    return;
  }
  if (SleepIfIdle() || !sinks.ReadyToOpen()) return;
  Enter(NewStream() ? State::Opening : State::Missing);
}

void PulseOutput::Loop::RunOpening() {
  const pa_context_state_t contextState = pa_context_get_state(context);
  const pa_stream_state_t streamState = pa_stream_get_state(stream);
  if (streamState == PA_STREAM_READY) {
    Enter(State::Playing);
    return;
  }
  if (contextState != PA_CONTEXT_READY || streamState == PA_STREAM_FAILED ||
      streamState == PA_STREAM_TERMINATED) {
    lastReason = pa_strerror(pa_context_errno(context));
    Enter(State::Missing);
    return;
  }
  WaitForAnswer("the sound server does not open a stream");
}

void PulseOutput::Loop::WaitForAnswer(const char* reason) {
  if (Clock::now() >= enteredAt + kAnswerDeadline) {
    lastReason = reason;
    Enter(State::Missing);
    return;
  }
  WakeAt(enteredAt + kAnswerDeadline);
  if (missing.load(std::memory_order_relaxed)) RunSilentClock();
}

void PulseOutput::Loop::RunPlaying() {
  if (pa_context_get_state(context) != PA_CONTEXT_READY ||
      pa_stream_get_state(stream) != PA_STREAM_READY) {
    lastReason = "the sound server went away";
    Enter(State::Missing);
    return;
  }
  if (closeWanted) {
    // Half a second of silence went out: everything heard has been played.
    DropStream();
    Enter(State::Idle);
    return;
  }
  const auto now = Clock::now();
  if (now > lastRequest + kAnswerDeadline) {
    lastReason = "the sound server stopped playing";
    Enter(State::Missing);
    return;
  }
  WakeAt(lastRequest + kAnswerDeadline + milliseconds(1));
}

void PulseOutput::Loop::RunMissing() {
  if (!missing.load(std::memory_order_relaxed)) SetMissing(true, lastReason.c_str());
  if (Clock::now() >= enteredAt + kRetryAfter) {
    if (NewContext()) {
      Enter(State::Connecting);
      return;
    }
    enteredAt = Clock::now();
  }
  WakeAt(enteredAt + kRetryAfter);
  RunSilentClock();
}

void PulseOutput::Loop::RunSilentClock() {
  if (SleepIfIdle()) {
    clockRunning = false;
    return;
  }
  if (!clockRunning) {
    clock.Restart();
    clockRunning = true;
  }
  if (Clock::now() >= clock.Due()) {
    engine.SetHeardDelay(0);
    engine.Render(silent.data(), silentFrames);
    clock.Advance();
  }
  WakeAt(clock.Due());
}

bool PulseOutput::Loop::SleepIfIdle() {
  if (!engine.Idle()) {
    sleeping.store(false, std::memory_order_release);
    return false;
  }
  // Dekker with Wake(): either the command sent before this store is seen
  // by Idle() below, or Wake sees the output asleep and writes the fd.
  sleeping.store(true, std::memory_order_seq_cst);
  if (engine.Idle()) return true;
  sleeping.store(false, std::memory_order_seq_cst);
  return false;
}

void PulseOutput::Loop::ArmTimer() {
  itimerspec spec{};
  if (wakeAt != Clock::time_point::max()) {
    // The timerfd counts on CLOCK_MONOTONIC, as steady_clock does here.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt.time_since_epoch()).count();
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
  }
  ::timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

bool PulseOutput::Loop::NewContext() {
  pa_proplist* props = Describe();
  context = pa_context_new_with_proplist(api, "Jingler", props);
  pa_proplist_free(props);
  if (context == nullptr) return false;
  pa_context_set_state_callback(context, ContextChanged, this);
  // No autospawn: a server that is not there is not started by us.
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    lastReason = pa_strerror(pa_context_errno(context));
    DropContext();
    return false;
  }
  return true;
}

bool PulseOutput::Loop::NewStream() {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, rate, static_cast<uint8_t>(channels)};
  pa_proplist* props = Describe();
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Sound board");
  stream = pa_stream_new_with_proplist(context, "Sound board", &spec, nullptr, props);
  pa_proplist_free(props);
  if (stream == nullptr) return false;
  pa_stream_set_state_callback(stream, StreamChanged, this);
  pa_stream_set_write_callback(stream, Writable, this);
  pa_stream_set_underflow_callback(stream, Underflowed, this);
  pa_stream_set_moved_callback(stream, StreamMoved, this);
  streamLatencyUs = latencyTargetUs.load(std::memory_order_relaxed);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(streamLatencyUs, &spec));
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  bufferFrames.store(static_cast<uint32_t>(static_cast<uint64_t>(streamLatencyUs) * rate / 1000000),
                     std::memory_order_relaxed);
  // The server sizes its own buffering to the latency asked for; the
  // timing it reports tells when a frame written now is heard.
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_playback(stream, sinks.SinkToOpen(), &attr, flags, nullptr, nullptr) < 0) {
    DropStream();
    return false;
  }
  pieceBytes = 0;
  return true;
}

void PulseOutput::Loop::DropStream() {
  if (stream == nullptr) return;
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream, nullptr, nullptr);
  pa_stream_set_moved_callback(stream, nullptr, nullptr);
  sinks.StreamDropped();
  if (pa_stream_get_state(stream) == PA_STREAM_READY || pa_stream_get_state(stream) == PA_STREAM_CREATING)
    pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  stream = nullptr;
}

void PulseOutput::Loop::DropContext() {
  DropStream();
  if (context == nullptr) return;
  sinks.Detach();
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
  context = nullptr;
}

void PulseOutput::Loop::SetMissing(bool value, const char* reason) {
  if (missing.exchange(value, std::memory_order_acq_rel) == value) return;
  if (value) OutputReport::Missing(reason);
  else OutputReport::Back();
  Notify();
}

void PulseOutput::Loop::Notify() {
  if (healthFd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(healthFd, &one, sizeof one);
}

void PulseOutput::Loop::OnWrite(size_t bytes) {
  if (state != State::Playing) return;
  if (!raised) {
    // The priority the desktop grants an audio thread (RealtimeKit, or
    // nice -20 with the rights), as SDL's own audio thread takes it.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    raised = true;
  }
  lastRequest = Clock::now();
  const size_t frameBytes = sizeof(int16_t) * channels;
  if (pieceBytes == 0) {
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream);
    pieceBytes = attr && attr->minreq >= frameBytes ? attr->minreq / frameBytes * frameBytes : 256 * frameBytes;
  }
  // When the frames written now will be heard: the server's own timing,
  // or the latency asked for until the first report comes.
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) < 0 || negative) latency = streamLatencyUs;
  engine.SetHeardDelay(static_cast<uint32_t>(std::min<pa_usec_t>(latency, 1000000) * rate / 1000000));
  while (bytes >= frameBytes) {
    size_t size = std::min(bytes, pieceBytes) / frameBytes * frameBytes;
    void* data = nullptr;
    if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
    size = std::min(size, std::min(bytes, pieceBytes)) / frameBytes * frameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    const size_t frames = size / frameBytes;
    engine.Render(static_cast<int16_t*>(data), frames);
    pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
    bytes -= size;
    if (engine.Idle()) {
      idleFrames += frames;
    } else {
      idleFrames = 0;
    }
  }
  // Half a second of silence, so that the server has played everything
  // out: the stream closes at the next step.
  if (idleFrames >= rate / 2 && !closeWanted) {
    closeWanted = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
  }
}

void PulseOutput::Loop::OnUnderflow() {
  if (state != State::Playing) return;
  uint32_t target = latencyTargetUs.load(std::memory_order_relaxed);
  if (target >= kMaxLatencyUs) return;
  target = std::min(kMaxLatencyUs, std::max(target, streamLatencyUs) + kLatencyStepUs);
  latencyTargetUs.store(target, std::memory_order_relaxed);
  streamLatencyUs = target;
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
  pa_buffer_attr attr = *pa_stream_get_buffer_attr(stream);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(target, spec));
  attr.minreq = static_cast<uint32_t>(-1);
  attr.prebuf = static_cast<uint32_t>(-1);
  if (pa_operation* op = pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr)) pa_operation_unref(op);
  pieceBytes = 0;
  bufferFrames.store(static_cast<uint32_t>(static_cast<uint64_t>(target) * rate / 1000000),
                     std::memory_order_relaxed);
  OutputReport::RanDry(target / 1000);
}

// ---------------------------------------------------------------------------
// The output.

PulseOutput::PulseOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd)
    : engine_(engine),
      rate_(rate),
      channels_(channels),
      healthFd_(healthFd),
      bufferFrames_(static_cast<uint32_t>(static_cast<uint64_t>(LatencyTargetUs()) * rate / 1000000)) {}

PulseOutput::~PulseOutput() { Stop(); }

bool PulseOutput::Start(const char** error) {
  if (loop_) return true;
  static std::string reason;
  sleeping_.store(false);
  loop_ = std::make_unique<Loop>(*this);
  if (loop_->Begin(reason)) return true;
  if (error) *error = reason.c_str();
  Stop();
  return false;
}

void PulseOutput::Stop() {
  if (!loop_) return;
  loop_->End();
  loop_.reset();
  sleeping_.store(false);
}

MixOutputKind PulseOutput::Kind() const {
  return MissingDevice() ? MixOutputKind::Silent : MixOutputKind::Device;
}

uint32_t PulseOutput::BufferFrames() const { return bufferFrames_.load(std::memory_order_relaxed); }

void PulseOutput::ChooseDevice(const std::string& name) {
  choice_.Choose(name);
  // The loop acts on it whatever it does now, asleep or playing.
  if (loop_) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(loop_->wakeFd, &one, sizeof one);
  }
}

void PulseOutput::Wake() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!loop_ || !sleeping_.load(std::memory_order_seq_cst)) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(loop_->wakeFd, &one, sizeof one);
}

bool PulseOutput::Sleeping() const { return sleeping_.load(std::memory_order_acquire); }

bool PulseOutput::MissingDevice() const { return missing_.load(std::memory_order_acquire); }

uint32_t PulseOutput::LatencyTargetUs() { return latencyTargetUs.load(std::memory_order_relaxed); }

bool PulseOutput::ServerAnswers() {
  const char* server = std::getenv("PULSE_SERVER");
  if (server != nullptr && *server != '\0') {
    // The first of a list; a network address is left to libpulse.
    std::string first(server, std::strcspn(server, " "));
    if (first.rfind("unix:", 0) == 0) return SocketAccepts(first.substr(5));
    if (first[0] == '/') return SocketAccepts(first);
    return true;
  }
  if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime)
    if (SocketAccepts(std::string(runtime) + "/native")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    if (SocketAccepts(std::string(runtime) + "/pulse/native")) return true;
  return SocketAccepts("/run/pulse/native");
}

bool UseSoundServerOutput() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver != nullptr && *driver != '\0') return false;
  return PulseOutput::ServerAnswers();
}

}  // namespace mixcore
