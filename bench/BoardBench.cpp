// A board of eight 60 s 48 kHz 24-bit stereo waves loaded into a 44.1 kHz
// stereo session, through the board file and the same slot loads the main
// window makes (ReadBoardFile, the old waves freed, then one LoadSlots
// request for all eight, their ends delivered as the window's message loop
// does), on the offline output. The single loads go the same way, one slot
// a request. Prints, from one run:
//   - the whole board's load time against the largest wave loaded alone
//     and against the sum of the eight loaded one by one;
//   - the peak RSS of a second load over the loaded board against the first.
// Run build*/bench/board_bench (taskset -c N for one core).
#include <malloc.h>
#include <poll.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BoardFile.h"
#include "MixerSession.h"
#include "ScratchPath.h"
#include "SlotLoads.h"
#include "SlotTable.h"

namespace {

using Clock = std::chrono::steady_clock;

void WriteWave(const std::string& path, int k) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<int> block(48000 * 2);
  for (int s = 0; s < 60; ++s) {
    for (int i = 0; i < 48000; ++i) {
      const int v = static_cast<int>(std::sin((s * 48000 + i) * (0.01 + 0.001 * k)) * 1.5e9);
      block[2 * i] = v;
      block[2 * i + 1] = -v;
    }
    sf_write_int(f, block.data(), static_cast<sf_count_t>(block.size()));
  }
  sf_close(f);
}

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Starts the peak anew (Linux: "5" to clear_refs resets VmHWM to VmRSS).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void FreeAll() {
  for (SoundSlot& s : Slots) {
    MixFreeWave(MixSession, s.Play.Wave);
    s.Play.Wave = 0;
  }
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Loads `slots` as one request and delivers the mixer's notices, as the
// window's loop does when the notice descriptor turns readable, until all
// have ended. False when one failed.
bool LoadAndWait(const std::vector<int>& slots) {
  bool ended = false, failed = false;
  LoadSlots(slots, [&](const SlotLoadEnd& end) {
    if (end.Outcome != SlotLoadOutcome::Loaded) {
      failed = true;
      std::fprintf(stderr, "%s: %s\n", end.Failure.Path.c_str(), end.Failure.Reason.c_str());
    }
    ended |= end.RequestDone;
  });
  while (!ended) {
    pollfd p{MixNoticeFd(), POLLIN, 0};
    ::poll(&p, 1, 1000);
    MixDeliverNotices();
  }
  return !failed;
}

// The board's load as the window makes it: read, free the old waves, load.
double LoadBoard(const std::string& board) {
  const auto t0 = Clock::now();
  const std::optional<LoadedBoard> b = ReadBoardFile(board, nullptr);
  FreeAll();
  std::vector<int> all;
  for (int i = 0; i < SlotCount; ++i) {
    Slots[i].WavePath = b->Setup.Slots[i].WavePath;
    all.push_back(i);
  }
  if (!LoadAndWait(all)) std::exit(1);
  return Seconds(t0);
}

}  // namespace

int main() {
  // As the program's main sets it: freed waves go back to the system.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  MixSetOutputKind(MixOutputKind::Offline);
  BeginStartUp(0);
  ConfigureMixerSession(44, 2);
  EndStartUp();

  Board board;
  for (int i = 0; i < SlotCount; ++i) {
    const std::string path = ScratchPath("board/waves/w" + std::to_string(i) + ".wav");
    if (i == 0) std::system(("mkdir -p " + ScratchPath("board/waves")).c_str());
    WriteWave(path, i);
    board.Slots[i].WavePath = path;
  }
  const std::string file = ScratchPath("board/show.jingler");
  WriteBoardFile(file, board);

  // Warm the page cache, as a show's files are after the first run.
  LoadBoard(file);
  FreeAll();

  std::vector<double> singles;
  for (int i = 0; i < SlotCount; ++i) {
    const auto t0 = Clock::now();
    if (!LoadAndWait({i})) return 1;
    singles.push_back(Seconds(t0));
    FreeAll();
  }
  const double largest = *std::max_element(singles.begin(), singles.end());
  double sum = 0;
  for (double s : singles) sum += s;

  ResetPeak();
  const long start = PeakRssKb();
  const double first = LoadBoard(file);
  const long afterFirst = PeakRssKb() - start;
  ResetPeak();
  const long loaded = PeakRssKb();
  const double second = LoadBoard(file);
  const long afterSecond = PeakRssKb() - start;
  const long held = loaded - start;

  std::printf("cores online: %ld\n", static_cast<long>(sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("largest wave alone: %.3f s; sum of the eight alone: %.3f s\n", largest, sum);
  std::printf("whole board: %.3f s (first), %.3f s (second, over the loaded board)\n", first,
              second);
  std::printf("board / largest alone: %.2fx (target <= 1.5x with 4 or more cores)\n",
              first / largest);
  std::printf("board / sum of singles: %.3fx (target <= 1.05x on one core)\n", first / sum);
  std::printf(
      "peak RSS above the empty board: first load %ld kB, second load over it %ld kB "
      "(board held: %ld kB; ratio second/first %.2f)\n",
      afterFirst, afterSecond, held,
      afterFirst > 0 ? static_cast<double>(afterSecond) / afterFirst : 0.0);
  CloseSession();
  return 0;
}
