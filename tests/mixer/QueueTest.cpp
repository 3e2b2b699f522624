// A channel's queue holds 64 plays, the sounding one included. A play that
// cannot get in is refused at the call; one accepted always sounds.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "MixerFixture.h"

namespace mixertest {
namespace {

constexpr int kDepth = 64;

// Fills channel `channel` with plays of `wave` until the mixer refuses one;
// returns how many it took.
int FillChannel(OfflineMixer& mixer, MixWaveHandle wave, int16_t channel, MixWindowHandle notify) {
  int taken = 0;
  while (taken < 1000 && mixer.Play(wave, channel, 0, 0, notify) == 0) ++taken;
  return taken;
}

TEST(Queue, APlayThatDoesNotFitIsRefusedAndEveryAcceptedOneSounds) {
  OfflineMixer mixer(11, 1);
  const MixWaveHandle wave = mixer.LoadConstant(100, 10);
  EXPECT_EQ(FillChannel(mixer, wave, 3, 0x55), kDepth);
  EXPECT_EQ(FillChannel(mixer, wave, 4, 0x66), kDepth) << "each channel has a queue of its own";
  // Two plays end: two more fit, not three.
  mixer.Render(20);
  EXPECT_EQ(FillChannel(mixer, wave, 3, 0x55), 2);
  mixer.Render(10 * (kDepth + 1));
  size_t heard3 = 0;
  for (const Notice& n : mixer.Pump()) heard3 += n.window == 0x55;
  EXPECT_EQ(heard3, static_cast<size_t>(kDepth + 2)) << "each accepted play ends with its notice";
}

struct RoomCase {
  const char* name;
  void (*makeRoom)(OfflineMixer& mixer, MixWaveHandle wave);
  int room;  // plays that fit afterwards
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class QueueRoom : public testing::TestWithParam<RoomCase> {};

// Without a render in between: the room made must be seen at once.
TEST_P(QueueRoom, CutsMakeRoomAtOnce) {
  OfflineMixer mixer(11, 1);
  const MixWaveHandle wave = mixer.LoadConstant(100, 1000);
  ASSERT_EQ(FillChannel(mixer, wave, 2, 0), kDepth);
  GetParam().makeRoom(mixer, wave);
  EXPECT_EQ(FillChannel(mixer, mixer.LoadConstant(7, 1000), 2, 0), GetParam().room);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, QueueRoom,
    testing::Values(
        RoomCase{"Nothing", [](OfflineMixer&, MixWaveHandle) {}, 0},
        RoomCase{"Flush",
                 [](OfflineMixer& m, MixWaveHandle) { MixFlushChannel(m.Session(), 2, 0); },
                 kDepth},
        RoomCase{"FreeWave", [](OfflineMixer& m, MixWaveHandle w) { MixFreeWave(m.Session(), w); },
                 kDepth},
        RoomCase{"CloseAndReopen",
                 [](OfflineMixer& m, MixWaveHandle) {
                   MixCloseChannel(m.Session(), 2, 0);
                   MixOpenChannel(m.Session(), 2, 0);
                 },
                 kDepth},
        RoomCase{"ClearQueuePlay",
                 [](OfflineMixer& m, MixWaveHandle w) {
                   // A clearing play always fits; it leaves room for the rest.
                   EXPECT_EQ(m.Play(w, 2, PlayClearQueue), 0);
                 },
                 kDepth - 1}),
    [](const auto& each) { return each.param.name; });

TEST(Queue, LeastRecentlyUsedPlaysAreRefusedWhileAnyOpenChannelCouldBeFull) {
  OfflineMixer mixer(11, 1);
  const MixWaveHandle wave = mixer.LoadConstant(100, 1000);
  MixCloseChannel(mixer.Session(), 7, AllChannels);
  ASSERT_EQ(MixOpenChannel(mixer.Session(), 5, 0), 0);
  ASSERT_EQ(MixOpenChannel(mixer.Session(), 6, 0), 0);
  int taken = 0;
  while (taken < 1000 && mixer.Play(wave, 0, PlayLruChannel) == 0) ++taken;
  // Counted against both channels until placed, then placed: filling both
  // takes no more plays than they hold.
  EXPECT_GE(taken, kDepth);
  EXPECT_LE(taken, 2 * kDepth);
  mixer.Render(1);
  EXPECT_EQ(mixer.Play(wave, 0, PlayLruChannel | PlayClearQueue), 0);
  // Whatever was accepted sounds to its end: nothing was dropped.
  mixer.Render(1000 * (2 * kDepth + 2));
  EXPECT_EQ(mixer.Play(wave, 5, 0, 0, 9), 0);
  EXPECT_EQ(mixer.Play(wave, 6, 0, 0, 9), 0);
}

// On an output with a thread of its own the room is bounded from what the
// renderer has published; plays keep being accepted as earlier ones end.
TEST(Queue, RoomComesBackWhileTheOutputRuns) {
  MixSetOutputKind(MixOutputKind::Silent);
  const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, 1, 11};
  const MixSessionHandle session = MixConfigureInit(&config);
  ASSERT_NE(session, 0);
  TempDir dir;
  const std::string path = dir.Path("short.wav");
  WritePcm16(path, 11025, 1, std::vector<int16_t>(20, 300));
  const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  ASSERT_NE(wave, 0u);
  ASSERT_EQ(MixOpenChannel(session, 0, 0), 0);
  ASSERT_EQ(MixActivate(session, 1), 0);
  const PlayParams params{sizeof(PlayParams), session, 0, wave, 0, 0, 0};
  int accepted = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (accepted < 4 * kDepth && std::chrono::steady_clock::now() < deadline) {
    if (MixPlay(&params) == 0)
      ++accepted;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(accepted, 4 * kDepth);
  MixCloseSession(session);
}

}  // namespace
}  // namespace mixertest
