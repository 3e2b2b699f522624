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
//               asks for, just in time;  Missing           stream or context failed, or no
//               on a command, the rest                     request for 0.5 s (a hung server)
//               of the buffer again
//   Missing     silent clock             Connecting        a second after it began: a new context
//   Stopped     nothing                  -                 (Stop; the loop thread ends)
//
// Playing, the stream's buffer is written over on each command. The server
// plays the stream some milliseconds after it was written; a command that
// only took effect at the next piece would wait behind all of that. So each
// command wakes the loop (a play, a cut, a level or a fade alike), which
// asks where the server is playing (the interpolated timing, plus the
// sink's own buffer), takes the engine back to a margin past it and renders
// the rest of the buffer again with the command applied, writing it over the
// old frames by absolute position from the start of the piece that holds
// that frame; the server rewinds its sink to take them. The engine goes back
// by marks of its small mixing state (plays, levels, fades, the limiter)
// that it keeps at the start of every piece while the stream plays
// (MixEngine::Rewind): no copy of the written frames, no allocation, no
// lock, and the frames come out exactly as a render that met the command
// there would give them, end notices included, which leave when their last
// frame is heard as before.
// The stream's first piece is followed by a test write (its last frame
// again); the server's write index, asked for after it, shows whether the
// server honours the seek. One that does not (or a stream whose timing is
// not known yet) gets today's behaviour: commands apply at the next piece.
//
//   rewrites   the stream                      next        when
//   ---------  ------------------------------  ----------  -------------------------------
//   Untried    the first piece not written     Ask         the first piece and the test write
//   Ask        timing not asked for yet        Asked       the request went out
//   Asked      awaiting the timing             Taken       the server's write index is ours
//                                              Refused     it is not (told once on stderr)
//                                              Ask         no answer, or a corrupt index
//   Taken      commands rewrite the buffer     -
//   Refused    commands wait for the next piece -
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
#include <thread>
#include <vector>

#include "BufferClock.h"
#include "MixEngine.h"
#include "OutputReport.h"
#include "PulseSinkFollower.h"
#include "RewriteWindow.h"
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
// Where the server takes rewrites, depth costs a press no time, but the
// streams still start at kStartLatencyUs: at 20 ms, a stream moved to
// another sink while it played was heard repeating some 3 ms at the seam
// (64 frames at 22.05 kHz, twice in two runs), and not at 10 ms.
std::atomic<uint32_t> latencyTargetUs{kStartLatencyUs};

// Only starvation in steady playback grows the target. A stream that has
// just started runs dry once as the sink, rewinding to take it at once,
// asks for more than the first buffer holds; a server that stopped (hung,
// or its sink suspended) drains any buffer however deep. So an underflow
// counts only once the stream has played for kSettle since it started or
// since the server last went quiet, where quiet is no request for
// kQuietGap: longer than the deepest buffer the target may reach.
constexpr milliseconds kSettle{100};
constexpr milliseconds kQuietGap{kMaxLatencyUs / 1000 + 10};
std::atomic<uint32_t> stallForTestMs{0};

// A rewrite begins this far past the frame the server plays next and the
// sink's buffer: the play position is interpolated between the server's
// timing reports, the sink takes its frames in blocks (on a null sink at
// 20 ms, up to 5 ms at a time, its reported buffer anywhere from 0.3 to
// 3.9 ms), and the frames must reach the server before its sink takes
// them. With 3 ms, a press while another slot sounds was at the sink 1.2 ms
// after the key (median; p90 2.2 ms), beside 1.5 ms for a minimal client
// writing a 5 ms buffer, and QUIET! was silent after 3.0 ms (p90 4.0 ms).
constexpr uint32_t kRewriteMarginUs = 3000;

// Writes a rewrite's frames over the stream's own, by absolute position.
class StreamSink final : public RewriteWindow::Sink {
 public:
  StreamSink(pa_stream* stream, size_t frameBytes) : stream_(stream), frameBytes_(frameBytes) {}
  bool Put(const int16_t* frames, size_t count, uint64_t at) override {
    return pa_stream_write(stream_, frames, count * frameBytes_, nullptr,
                           static_cast<int64_t>(at * frameBytes_), PA_SEEK_ABSOLUTE) == 0;
  }

 private:
  pa_stream* stream_;
  size_t frameBytes_;
};

enum class State : uint8_t { Connecting, Idle, Opening, Playing, Missing, Stopped };

// Whether the playing stream's server takes rewrites: the test write goes
// out with the first piece; the timing asked for after it tells.
enum class Rewrites : uint8_t { Untried, Ask, Asked, Taken, Refused };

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
        rewriting(output.rewriting_),
        silentFrames(PreferredBufferFrames(rate)),
        silent(static_cast<size_t>(silentFrames) * channels),
        clock(silentFrames, rate),
        window(engine,
               static_cast<uint32_t>(static_cast<uint64_t>(kRewriteMarginUs) * rate / 1000000)),
        sinks(
            output.choice_, output.healthFd_, [](void* self) { static_cast<Loop*>(self)->Step(); },
            this) {}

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
  // The frames rendered now are heard this many frames later: the server's
  // own timing, or the latency asked for until the first report comes.
  uint32_t HeardDelay();
  // Commands wait while the stream plays: renders the unplayed part of the
  // stream again with them applied, where the server takes rewrites.
  void RewriteBuffered();
  void OnTiming(int success);
  // This stream and the later ones ask for `target` microseconds.
  void Deepen(uint32_t target);
  void Unsettle() { settledAt = Clock::now() + kSettle; }

  static void ContextChanged(pa_context*, void* self) { static_cast<Loop*>(self)->Step(); }
  static void StreamChanged(pa_stream*, void* self) { static_cast<Loop*>(self)->Step(); }
  // A stream moved to another sink may run dry once there, as at a start.
  static void StreamMoved(pa_stream*, void* self) {
    static_cast<Loop*>(self)->Unsettle();
    static_cast<Loop*>(self)->Step();
  }
  static void Writable(pa_stream*, size_t bytes, void* self) {
    static_cast<Loop*>(self)->OnWrite(bytes);
  }
  static void Underflowed(pa_stream*, void* self) { static_cast<Loop*>(self)->OnUnderflow(); }
  // Playback began (the first buffer is full), or the sink was suspended or
  // resumed: the underflows of the next kSettle are not starvation.
  static void Unsettled(pa_stream*, void* self) { static_cast<Loop*>(self)->Unsettle(); }
  static void Timed(pa_stream*, int success, void* self) {
    static_cast<Loop*>(self)->OnTiming(success);
  }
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
  std::atomic<bool>& rewriting;  // the UI thread wakes the loop for each command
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
  Clock::time_point settledAt{};    // from then on an underflow is starvation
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
  RewriteWindow window;  // open while the stream plays and takes rewrites
  Rewrites rewrites = Rewrites::Untried;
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
      case State::Connecting:
        RunConnecting();
        break;
      case State::Idle:
        RunIdle();
        break;
      case State::Opening:
        RunOpening();
        break;
      case State::Playing:
        RunPlaying();
        break;
      case State::Missing:
        RunMissing();
        break;
      case State::Stopped:
        return;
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
  if (next != State::Playing) {
    rewriting.store(false, std::memory_order_relaxed);
    window.Close();
  }
  if (next == State::Playing) {
    // The plays went on silently meanwhile: their sound starts mid-wave.
    if (missing.load(std::memory_order_relaxed) && !engine.Idle()) engine.FadeIn();
    SetMissing(false, nullptr);
    lastRequest = Clock::now();
    // Until the server says playback began; should it never say, from here.
    Unsettle();
    window.Open();
    rewrites = Rewrites::Untried;
    idleFrames = 0;
    closeWanted = false;
  }
  // Connecting or opening with nothing heard yet, nothing would need a
  // fade: the output counts as asleep until its stream plays.
  const bool holding = (next == State::Connecting || next == State::Opening) &&
                       !missing.load(std::memory_order_relaxed);
  if (holding)
    sleeping.store(true, std::memory_order_seq_cst);
  else if (next == State::Playing)
    sleeping.store(false, std::memory_order_release);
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
  if (rewrites == Rewrites::Taken && engine.CommandsWaiting()) RewriteBuffered();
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
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt.time_since_epoch()).count();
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
  pa_stream_set_started_callback(stream, Unsettled, this);
  pa_stream_set_suspended_callback(stream, Unsettled, this);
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
  pa_stream_set_started_callback(stream, nullptr, nullptr);
  pa_stream_set_suspended_callback(stream, nullptr, nullptr);
  pa_stream_set_moved_callback(stream, nullptr, nullptr);
  sinks.StreamDropped();
  if (pa_stream_get_state(stream) == PA_STREAM_READY ||
      pa_stream_get_state(stream) == PA_STREAM_CREATING)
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
  if (value)
    OutputReport::Missing(reason);
  else
    OutputReport::Back();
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
  const auto now = Clock::now();
  if (now - lastRequest > kQuietGap) Unsettle();
  lastRequest = now;
  if (const uint32_t stall = stallForTestMs.exchange(0))
    std::this_thread::sleep_for(milliseconds(stall));
  const size_t frameBytes = sizeof(int16_t) * channels;
  if (pieceBytes == 0) {
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream);
    pieceBytes = attr && attr->minreq >= frameBytes ? attr->minreq / frameBytes * frameBytes
                                                    : 256 * frameBytes;
  }
  engine.SetHeardDelay(HeardDelay());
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
    window.Appended(frames);
    bytes -= size;
    if (engine.Idle()) {
      idleFrames += frames;
    } else {
      idleFrames = 0;
    }
  }
  if (rewrites == Rewrites::Untried && window.Written() != 0) {
    // The test write; the server's write index, asked for after it, tells.
    StreamSink sink(stream, frameBytes);
    if (window.Rewrite(0, sink, true) != window.Written()) rewrites = Rewrites::Ask;
  }
  if (rewrites == Rewrites::Ask) {
    if (pa_operation* op = pa_stream_update_timing_info(stream, Timed, this)) {
      pa_operation_unref(op);
      rewrites = Rewrites::Asked;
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

uint32_t PulseOutput::Loop::HeardDelay() {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) < 0 || negative) latency = streamLatencyUs;
  return static_cast<uint32_t>(std::min<pa_usec_t>(latency, 1000000) * rate / 1000000);
}

void PulseOutput::Loop::OnTiming(int success) {
  if (state != State::Playing || rewrites != Rewrites::Asked) return;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (!success || timing == nullptr || timing->write_index_corrupt) {
    rewrites = Rewrites::Ask;  // asked again after the next piece
    return;
  }
  const size_t frameBytes = sizeof(int16_t) * channels;
  if (timing->write_index >= 0 &&
      window.Confirm(static_cast<uint64_t>(timing->write_index) / frameBytes)) {
    rewrites = Rewrites::Taken;
    rewriting.store(true, std::memory_order_relaxed);
    return;
  }
  rewrites = Rewrites::Refused;
  OutputReport::NoRewrites();
}

void PulseOutput::Loop::RewriteBuffered() {
  // The frame heard now, interpolated from the server's last report, and
  // the sink's own buffer past it as that report gave it: a rewrite begins
  // past both, so that the sink seldom has to rewind what it has mixed
  // (where it cannot, the rewrite is heard from the frame it takes next,
  // still in place).
  pa_usec_t playedUs = 0;
  if (pa_stream_get_time(stream, &playedUs) < 0) return;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (timing != nullptr) playedUs += std::min<pa_usec_t>(timing->sink_usec, 1000000);
  const uint64_t playing = playedUs * rate / 1000000;
  engine.SetHeardDelay(HeardDelay());
  StreamSink sink(stream, sizeof(int16_t) * channels);
  if (window.Rewrite(playing, sink) != window.Written() && !engine.Idle()) idleFrames = 0;
}

void PulseOutput::Loop::OnUnderflow() {
  if (state != State::Playing) return;
  const auto now = Clock::now();
  if (now < settledAt || now - lastRequest > kQuietGap) return;
  uint32_t target = latencyTargetUs.load(std::memory_order_relaxed);
  if (target >= kMaxLatencyUs) return;
  target = std::min(kMaxLatencyUs, std::max(target, streamLatencyUs) + kLatencyStepUs);
  Deepen(target);
  OutputReport::RanDry(target / 1000);
}

void PulseOutput::Loop::Deepen(uint32_t target) {
  latencyTargetUs.store(target, std::memory_order_relaxed);
  streamLatencyUs = target;
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
  pa_buffer_attr attr = *pa_stream_get_buffer_attr(stream);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(target, spec));
  attr.minreq = static_cast<uint32_t>(-1);
  attr.prebuf = static_cast<uint32_t>(-1);
  if (pa_operation* op = pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr))
    pa_operation_unref(op);
  pieceBytes = 0;
  bufferFrames.store(static_cast<uint32_t>(static_cast<uint64_t>(target) * rate / 1000000),
                     std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The output.

PulseOutput::PulseOutput(MixEngine& engine, uint32_t rate, uint16_t channels, int healthFd)
    : engine_(engine),
      rate_(rate),
      channels_(channels),
      healthFd_(healthFd),
      bufferFrames_(
          static_cast<uint32_t>(static_cast<uint64_t>(LatencyTargetUs()) * rate / 1000000)) {}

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
  // A stream that takes rewrites has the command heard inside its buffer.
  if (!loop_ ||
      !(sleeping_.load(std::memory_order_seq_cst) || rewriting_.load(std::memory_order_relaxed)))
    return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(loop_->wakeFd, &one, sizeof one);
}

bool PulseOutput::Sleeping() const { return sleeping_.load(std::memory_order_acquire); }

bool PulseOutput::MissingDevice() const { return missing_.load(std::memory_order_acquire); }

uint32_t PulseOutput::LatencyTargetUs() { return latencyTargetUs.load(std::memory_order_relaxed); }

void PulseOutput::ResetLatencyForTest() { latencyTargetUs.store(kStartLatencyUs); }

void PulseOutput::StallForTest(uint32_t ms) { stallForTestMs.store(ms); }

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
