// key_to_sink: time from a key press (a real X event, through XTest) to the
// first sample of its sound at the sound server's sink, measured on the
// sink's monitor.
//
//   key_to_sink PRESSES KEY [--paplay FILE]
//
// Presses KEY (an X key name such as "1") PRESSES times, 0.30-0.45 s apart,
// into the window that has the focus; with --paplay, starts `paplay FILE`
// instead (the reference: a plain client's sound into the same sink).
// Records "jtest.monitor" through parec as 44.1 kHz mono, time-stamping every
// block on arrival with the monotonic clock that also stamps the presses.
// The sink's sample n was rendered at base + n / rate, where base is the
// earliest (arrival - samples so far / rate) over the whole recording: no
// block arrives before it was rendered, and over many blocks some arrive
// at once. Prints one line per press, then
//   "median_ms M p90_ms P min_ms A max_ms B missed N"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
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

pid_t Spawn(std::vector<std::string> args, int stdoutFd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (stdoutFd >= 0) dup2(stdoutFd, 1);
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
  int64_t baseNs = INT64_MAX;
};

// Reads parec's stream until it ends; updates the sample clock's base.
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
    const int64_t base = at - static_cast<int64_t>(1e9 * static_cast<double>(rec.samples.size()) / kRate);
    rec.baseNs = std::min(rec.baseNs, base);
  }
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--paplay")) {
    std::fprintf(stderr, "usage: key_to_sink PRESSES KEY [--paplay FILE]\n");
    return 2;
  }
  const int presses = std::atoi(argv[1]);
  const char* paplayFile = argc == 5 ? argv[4] : nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "key_to_sink: no display\n");
    return 1;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[2]));

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const pid_t parec = Spawn({"parec", "-d", "jtest.monitor", "--raw", "--format=s16le",
                             "--rate=44100", "--channels=1", "--latency-msec=2"},
                            pipeFds[1]);
  close(pipeFds[1]);
  Recording rec;
  std::thread reader(Record, pipeFds[0], std::ref(rec));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause(300, 450);
  std::vector<int64_t> pressedNs;
  int64_t slowestSyncNs = 0;
  for (int i = 0; i < presses; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const int64_t before = NowNs();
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
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  kill(parec, SIGTERM);
  reader.join();
  waitpid(parec, nullptr, 0);
  XCloseDisplay(display);

  std::vector<double> latencies;
  int missed = 0;
  for (size_t i = 0; i < pressedNs.size(); ++i) {
    // From 20 ms before the press: a sound found there would show a clock
    // that runs wrong, as a negative latency.
    const double from = static_cast<double>(pressedNs[i] - rec.baseNs) / 1e9 * kRate - 0.02 * kRate;
    size_t k = static_cast<size_t>(std::max(0.0, from));
    const size_t end = std::min(rec.samples.size(), k + static_cast<size_t>(0.25 * kRate));
    while (k < end && std::abs(static_cast<int>(rec.samples[k])) <= kLevel) ++k;
    if (k == end) {
      ++missed;
      std::printf("press %zu: no sound\n", i);
      continue;
    }
    const double ms = (static_cast<double>(rec.baseNs) + 1e9 * static_cast<double>(k) / kRate -
                       static_cast<double>(pressedNs[i])) / 1e6;
    latencies.push_back(ms);
    std::printf("press %zu: %.2f ms\n", i, ms);
  }
  if (latencies.empty()) {
    std::printf("median_ms - p90_ms - min_ms - max_ms - missed %d\n", missed);
    return 1;
  }
  std::printf("median_ms %.2f p90_ms %.2f min_ms %.2f max_ms %.2f missed %d slowest_xsync_ms %.2f\n",
              Percentile(latencies, 0.5), Percentile(latencies, 0.9),
              *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()), missed,
              static_cast<double>(slowestSyncNs) / 1e6);
  return missed == 0 ? 0 : 1;
}
