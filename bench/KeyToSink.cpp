// key_to_sink: time from a key press (a real X event, through XTest) to the
// first sample of its sound at the sound server's sink, measured on the
// sink's monitor.
//
//   key_to_sink [--apart-ms MS] [--at-release] PRESSES KEY [--paplay FILE | --silence START_KEY]
//   key_to_sink [--apart-ms MS] PRESSES --pipe COMMAND [ARG...]
//
// Presses KEY (an X key name such as "1") PRESSES times, MS to MS + 150 ms
// apart (default 300: an output that stays open for half a second after a
// sound is still open at the next press; 900 lets it close in between),
// into the window that has the focus; with --paplay, starts `paplay FILE`
// instead (the reference: a plain client's sound into the same sink). With
// --pipe, starts COMMAND once with a pipe on its standard input and writes
// one byte into it for each press: the minimal clients (minimal_pulse,
// minimal_sdl) measured beside the program. With --silence, presses
// START_KEY 0.3 s before each press of KEY, and times KEY to the first 5 ms
// of silence at the sink instead of the first sound (KEY "Control_L" and a
// START_KEY that starts a loop: QUIET!'s figure; START_KEY "-" presses
// nothing first, for a sound that already runs); START_KEY may name several
// keys, comma-separated, pressed one after another (loops on several
// slots). With --at-release, each figure is timed from the key's release,
// 30 ms after its press, instead: for a key that acts when let go (Ctrl
// over a dialog with a text field).
// Records "jtest.monitor" through parec as 44.1 kHz mono, time-stamping every
// block on arrival with the monotonic clock that also stamps the presses.
// Around each press, the sink's sample n was rendered at base + n / rate,
// where base is the earliest (arrival - samples so far / rate) of the blocks
// that arrived within a second of the press: no block arrives before it was
// rendered, and of some fifty a second some arrive at once. The base is
// taken near each press so that samples the recorder dropped under load
// only shift it locally. Prints one line per press ("press I: MS ms at T",
// T the press's CLOCK_MONOTONIC time in ns), then
//   "median_ms M p90_ms P min_ms A max_ms B missed N"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 44100;
constexpr int kLevel = 1000;  // the sound's first sample lies beyond this

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

pid_t Spawn(std::vector<std::string> args, int stdoutFd, int stdinFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (stdoutFd >= 0) dup2(stdoutFd, 1);
    if (stdinFd >= 0) dup2(stdinFd, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

struct Recording {
  std::vector<int16_t> samples;
  struct Block {
    int64_t arrivedNs;
    size_t samplesSoFar;
  };
  std::vector<Block> blocks;

  // The sample clock's base near `atNs`; INT64_MAX when no block came then.
  int64_t BaseNear(int64_t atNs) const {
    int64_t base = INT64_MAX;
    for (const Block& b : blocks) {
      if (b.arrivedNs < atNs - 1000000000 || b.arrivedNs > atNs + 1000000000) continue;
      base = std::min(base, b.arrivedNs - static_cast<int64_t>(
                                              1e9 * static_cast<double>(b.samplesSoFar) / kRate));
    }
    return base;
  }
};

// Reads parec's stream until it ends, noting when each block arrived.
void Record(int fd, Recording& rec) {
  std::vector<char> block(4096);
  size_t carry = 0;
  for (;;) {
    const ssize_t n = read(fd, block.data() + carry, block.size() - carry);
    if (n <= 0) break;
    const int64_t at = NowNs();
    const size_t bytes = carry + static_cast<size_t>(n);
    const size_t whole = bytes / 2;
    const size_t old = rec.samples.size();
    rec.samples.resize(old + whole);
    std::memcpy(rec.samples.data() + old, block.data(), whole * 2);
    carry = bytes - whole * 2;
    if (carry) block[0] = block[whole * 2];
    rec.blocks.push_back({at, rec.samples.size()});
  }
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i =
      std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  int apartMs = 300;
  bool atRelease = false;
  for (bool more = true; more;) {
    more = false;
    if (argc > 2 && std::string(argv[1]) == "--apart-ms") {
      apartMs = std::atoi(argv[2]);
      argv[2] = argv[0];
      argv += 2;
      argc -= 2;
      more = true;
    } else if (argc > 1 && std::string(argv[1]) == "--at-release") {
      atRelease = true;
      argv[1] = argv[0];
      argv += 1;
      argc -= 1;
      more = true;
    }
  }
  const bool piped = argc >= 4 && std::string(argv[2]) == "--pipe";
  const std::string option = argc == 5 && !piped ? argv[3] : "";
  if (!piped && argc != 3 && option != "--paplay" && option != "--silence") {
    std::fprintf(stderr,
                 "usage: key_to_sink [--apart-ms MS] [--at-release] PRESSES KEY [--paplay FILE | "
                 "--silence START_KEY]\n"
                 "       key_to_sink [--apart-ms MS] PRESSES --pipe COMMAND [ARG...]\n");
    return 2;
  }
  const int presses = std::atoi(argv[1]);
  const char* paplayFile = option == "--paplay" ? argv[4] : nullptr;
  const char* startKey = option == "--silence" ? argv[4] : nullptr;
  int pressFd = -1;
  pid_t client = -1;
  if (piped) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 1;
    client = Spawn(std::vector<std::string>(argv + 3, argv + argc), -1, fds[0]);
    close(fds[0]);
    pressFd = fds[1];
    // Time to connect and start its stream.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  Display* display = piped ? nullptr : XOpenDisplay(nullptr);
  if (display == nullptr && !piped) {
    std::fprintf(stderr, "key_to_sink: no display\n");
    return 1;
  }
  const KeyCode key = piped ? 0 : XKeysymToKeycode(display, XStringToKeysym(argv[2]));
  const bool startPress = startKey != nullptr && std::string(startKey) != "-";
  std::vector<KeyCode> starts;
  for (std::string keys = startPress ? startKey : ""; !keys.empty();) {
    const size_t comma = keys.find(',');
    starts.push_back(XKeysymToKeycode(display, XStringToKeysym(keys.substr(0, comma).c_str())));
    keys = comma == std::string::npos ? "" : keys.substr(comma + 1);
  }

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;
  const pid_t parec = Spawn({"parec", "-d", "jtest.monitor", "--raw", "--format=s16le",
                             "--rate=44100", "--channels=1", "--latency-msec=2"},
                            pipeFds[1]);
  close(pipeFds[1]);
  Recording rec;
  std::thread reader(Record, pipeFds[0], std::ref(rec));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause(apartMs, apartMs + 150);
  std::vector<int64_t> pressedNs;
  int64_t slowestSyncNs = 0;
  for (int i = 0; i < presses; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    if (startPress) {
      for (const KeyCode start : starts) {
        XTestFakeKeyEvent(display, start, True, CurrentTime);
        XTestFakeKeyEvent(display, start, False, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const int64_t before = NowNs();
    if (piped) {
      [[maybe_unused]] ssize_t written = write(pressFd, "1", 1);
      pressedNs.push_back(NowNs());
      continue;
    }
    if (paplayFile != nullptr) {
      const pid_t player = Spawn({"paplay", "-d", "jtest", paplayFile}, -1);
      pressedNs.push_back(before);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      waitpid(player, nullptr, 0);
      continue;
    }
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    const int64_t after = NowNs();
    pressedNs.push_back(after);
    slowestSyncNs = std::max(slowestSyncNs, after - before);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
    if (atRelease) pressedNs.back() = NowNs();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  kill(parec, SIGTERM);
  reader.join();
  waitpid(parec, nullptr, 0);
  if (piped) {
    close(pressFd);
    waitpid(client, nullptr, 0);
  } else {
    XCloseDisplay(display);
  }

  std::vector<double> latencies;
  int missed = 0;
  for (size_t i = 0; i < pressedNs.size(); ++i) {
    // From 20 ms before the press: a sound found there would show a clock
    // that runs wrong, as a negative latency.
    const int64_t base = rec.BaseNear(pressedNs[i]);
    if (base == INT64_MAX) {
      ++missed;
      std::printf("press %zu: no recording\n", i);
      continue;
    }
    const double from = static_cast<double>(pressedNs[i] - base) / 1e9 * kRate - 0.02 * kRate;
    size_t k = static_cast<size_t>(std::max(0.0, from));
    const size_t end = std::min(rec.samples.size(), k + static_cast<size_t>(0.25 * kRate));
    const auto loud = [&](size_t at) {
      return std::abs(static_cast<int>(rec.samples[at])) > kLevel;
    };
    if (startKey == nullptr) {
      while (k < end && !loud(k)) ++k;
    } else {
      // The first sample of 5 ms without sound; the tone must sound at the
      // start, or the loop was not running when the key came.
      const size_t quiet = static_cast<size_t>(0.005 * kRate);
      size_t run = 0;
      bool sounded = false;
      for (; k < end && run < quiet; ++k) {
        run = loud(k) ? 0 : run + 1;
        sounded |= loud(k);
      }
      k = (sounded && run == quiet) ? k - quiet : end;
    }
    if (k == end) {
      ++missed;
      std::printf(startKey ? "press %zu: no silence after sound\n" : "press %zu: no sound\n", i);
      continue;
    }
    const double ms = (static_cast<double>(base) + 1e9 * static_cast<double>(k) / kRate -
                       static_cast<double>(pressedNs[i])) /
                      1e6;
    latencies.push_back(ms);
    std::printf("press %zu: %.2f ms at %lld\n", i, ms, static_cast<long long>(pressedNs[i]));
  }
  if (latencies.empty()) {
    std::printf("median_ms - p90_ms - min_ms - max_ms - missed %d\n", missed);
    return 1;
  }
  // A recording shorter than the time it took shows samples the recorder lost.
  const double recordedS = static_cast<double>(rec.samples.size()) / kRate;
  const double wallS =
      rec.blocks.empty()
          ? 0
          : static_cast<double>(rec.blocks.back().arrivedNs - rec.blocks.front().arrivedNs) / 1e9;
  std::printf(
      "median_ms %.2f p90_ms %.2f min_ms %.2f max_ms %.2f missed %d slowest_xsync_ms %.2f"
      " recorded_s %.2f wall_s %.2f\n",
      Percentile(latencies, 0.5), Percentile(latencies, 0.9),
      *std::min_element(latencies.begin(), latencies.end()),
      *std::max_element(latencies.begin(), latencies.end()), missed,
      static_cast<double>(slowestSyncNs) / 1e6, recordedS, wallS);
  return missed == 0 ? 0 : 1;
}
