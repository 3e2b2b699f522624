// remote_to_sink: an OSC message against a key press, each to the first
// sample of its sound at the sound server's sink, in the same run; then the
// key press again while a flood of OSC packets arrives.
//
//   remote_to_sink TRIALS KEY PORT SLOT FLOOD_RATE
//
// Phase 1: TRIALS presses, 0.30-0.45 s apart, alternating a real X key
// event (XTest, KEY into the focused window) and `/jingler/play SLOT` sent
// over UDP to 127.0.0.1:PORT. Phase 2: TRIALS / 2 key presses while another
// thread sends FLOOD_RATE packets a second to the port: a third
// `/jingler/state`, a third `/jingler/play 8` (an empty slot: the window
// does all of a press, nothing sounds), a third garbage. The sink's monitor
// is recorded through parec; the sample clock is anchored near each press
// as bench/KeyToSink.cpp explains. Prints one line per trial, then
//   "key median_ms M p90_ms P | osc median_ms M p90_ms P | osc_minus_key_ms D"
//   "key from after XSync (as key_to_sink): median_ms M | osc_minus_that_ms D"
//   "flood R/s sent S: key median_ms M p90_ms P | flood_minus_key_ms D"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
constexpr int kLevel = 1000;

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// An OSC message with one int32 argument, or none when `types` is ",".
std::vector<uint8_t> Osc(const std::string& address, int32_t value, bool withInt) {
  std::vector<uint8_t> out(address.begin(), address.end());
  do out.push_back(0);
  while (out.size() % 4 != 0);
  const char* types = withInt ? ",i\0\0" : ",\0\0\0";
  out.insert(out.end(), types, types + 4);
  if (withInt) {
    const uint32_t big = htonl(static_cast<uint32_t>(value));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&big);
    out.insert(out.end(), bytes, bytes + 4);
  }
  return out;
}

// A trial's time is taken just before the sender's first call (XTest's
// key event, or sendto), so that both paths are timed from the same point;
// `afterNs` is the key's time once XSync returned, as key_to_sink takes it
// (the X server has then handed the event on, a head start on the OSC
// path's time).
struct Trial {
  int64_t atNs;
  int64_t afterNs;
  int kind;  // 0 key, 1 OSC, 2 key under the flood
};

struct Block {
  int64_t arrivedNs;
  size_t samplesSoFar;
};

// The earliest (arrival - samples so far / rate) of the blocks that came
// within a second of `atNs`; INT64_MAX when none did.
int64_t BaseNear(const std::vector<Block>& blocks, int64_t atNs) {
  int64_t base = INT64_MAX;
  for (const Block& b : blocks) {
    if (b.arrivedNs < atNs - 1000000000 || b.arrivedNs > atNs + 1000000000) continue;
    base = std::min(base, b.arrivedNs - static_cast<int64_t>(
                                            1e9 * static_cast<double>(b.samplesSoFar) / kRate));
  }
  return base;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1,
                    static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: remote_to_sink TRIALS KEY PORT SLOT FLOOD_RATE\n");
    return 2;
  }
  const int trials = std::atoi(argv[1]);
  const int port = std::atoi(argv[3]);
  const int slot = std::atoi(argv[4]);
  const int floodRate = std::atoi(argv[5]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "remote_to_sink: no display\n");
    return 1;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
  const int udp = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto send = [&](const std::vector<uint8_t>& m) {
    sendto(udp, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const pid_t parec = fork();
  if (parec == 0) {
    dup2(pipeFds[1], 1);
    execlp("parec", "parec", "-d", "jtest.monitor", "--raw", "--format=s16le", "--rate=44100",
           "--channels=1", "--latency-msec=2", nullptr);
    _exit(127);
  }
  close(pipeFds[1]);
  std::vector<int16_t> samples;
  std::vector<Block> blocks;
  std::thread reader([&] {
    std::vector<char> buffer(4096);
    size_t carry = 0;
    for (;;) {
      const ssize_t n = read(pipeFds[0], buffer.data() + carry, buffer.size() - carry);
      if (n <= 0) break;
      const int64_t at = NowNs();
      const size_t bytes = carry + static_cast<size_t>(n);
      const size_t whole = bytes / 2;
      const size_t old = samples.size();
      samples.resize(old + whole);
      std::memcpy(samples.data() + old, buffer.data(), whole * 2);
      carry = bytes - whole * 2;
      if (carry) buffer[0] = buffer[whole * 2];
      blocks.push_back({at, samples.size()});
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause(300, 450);
  std::vector<Trial> done;
  auto pressKey = [&](int kind) {
    const int64_t before = NowNs();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    done.push_back({before, NowNs(), kind});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
  };
  const std::vector<uint8_t> play = Osc("/jingler/play", slot, true);
  for (int i = 0; i < trials; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    if (i % 2 == 0) {
      pressKey(0);
    } else {
      const int64_t before = NowNs();
      send(play);
      done.push_back({before, NowNs(), 1});
    }
  }

  std::atomic<bool> flooding{true};
  std::atomic<uint64_t> sent{0};
  double floodSeconds = 0;
  std::thread flood([&] {
    const std::vector<uint8_t> kinds[3] = {Osc("/jingler/state", 0, false),
                                           Osc("/jingler/play", 8, true),
                                           {'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'}};
    const int64_t start = NowNs();
    while (flooding.load()) {
      const uint64_t n = sent.load();
      const int64_t due = start + static_cast<int64_t>(1e9 * static_cast<double>(n) / floodRate);
      const int64_t now = NowNs();
      if (due > now) {
        std::this_thread::sleep_for(
            std::chrono::nanoseconds(std::min<int64_t>(due - now, 1000000)));
        continue;
      }
      send(kinds[n % 3]);
      sent.fetch_add(1);
    }
    floodSeconds = static_cast<double>(NowNs() - start) / 1e9;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < trials / 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    pressKey(2);
  }
  flooding = false;
  flood.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  kill(parec, SIGTERM);
  reader.join();
  waitpid(parec, nullptr, 0);
  XCloseDisplay(display);

  std::vector<double> latencies[3];
  std::vector<double> keyAfterSync;
  int missed = 0;
  const char* names[3] = {"key", "osc", "key under flood"};
  for (size_t i = 0; i < done.size(); ++i) {
    const Trial& t = done[i];
    const int64_t base = BaseNear(blocks, t.atNs);
    size_t k = base == INT64_MAX
                   ? samples.size()
                   : static_cast<size_t>(std::max(
                         0.0, static_cast<double>(t.atNs - base) / 1e9 * kRate - 0.02 * kRate));
    const size_t end = std::min(samples.size(), k + static_cast<size_t>(0.25 * kRate));
    while (k < end && std::abs(static_cast<int>(samples[k])) <= kLevel) ++k;
    if (k >= end) {
      ++missed;
      std::printf("trial %zu (%s): no sound\n", i, names[t.kind]);
      continue;
    }
    const double ms = (static_cast<double>(base) + 1e9 * static_cast<double>(k) / kRate -
                       static_cast<double>(t.atNs)) /
                      1e6;
    latencies[t.kind].push_back(ms);
    if (t.kind == 0) keyAfterSync.push_back(ms - static_cast<double>(t.afterNs - t.atNs) / 1e6);
    std::printf("trial %zu (%s): %.2f ms\n", i, names[t.kind], ms);
  }
  const double keyMs = Percentile(latencies[0], 0.5), oscMs = Percentile(latencies[1], 0.5);
  const double flooded = Percentile(latencies[2], 0.5);
  std::printf(
      "key median_ms %.2f p90_ms %.2f | osc median_ms %.2f p90_ms %.2f | osc_minus_key_ms %.2f | "
      "missed %d\n",
      keyMs, Percentile(latencies[0], 0.9), oscMs, Percentile(latencies[1], 0.9), oscMs - keyMs,
      missed);
  std::printf("key from after XSync (as key_to_sink): median_ms %.2f | osc_minus_that_ms %.2f\n",
              Percentile(keyAfterSync, 0.5), oscMs - Percentile(keyAfterSync, 0.5));
  std::printf(
      "flood %d/s sent %.0f/s: key median_ms %.2f p90_ms %.2f max_ms %.2f | flood_minus_key_ms "
      "%.2f\n",
      floodRate, static_cast<double>(sent.load()) / floodSeconds, flooded,
      Percentile(latencies[2], 0.9), Percentile(latencies[2], 1.0), flooded - keyMs);
  return missed == 0 ? 0 : 1;
}
