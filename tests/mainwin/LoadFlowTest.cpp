// A slot's wave loading in the background while the operator goes on: what
// the window shows and plays during the load, and what each command given
// during it leaves in the slot. A load lands only when the message loop
// delivers the mixer's notices, so everything a row does before it waits
// happens during the load.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "MixerNotices.h"
#include "SlotLoadWait.h"
#include "TApplication.h"
#include "TUserInput.h"
#include "TestWaves.h"

namespace {

constexpr int Slot = 3;
constexpr uint32_t AFrames = 1102;
constexpr uint32_t BFrames = 2205;

class LoadFlow : public MainWindowTest {
 protected:
  void EditFile(int slot, const std::string& path) {
    EditSlot(slot, [&](TEdtBtnForm& e) { ChooseWaveFile(e, path); });
  }
  std::string Wave(const std::string& name, uint32_t frames) {
    TestWave wave;
    wave.Rate = SessionRate();
    wave.Frames = frames;
    return WriteTestWave(name, wave);
  }
  // The result of the last MixPlay: 0 when it sounds.
  static uint32_t LastPlayResult() {
    for (auto it = RecordedMixCalls().rbegin(); it != RecordedMixCalls().rend(); ++it)
      if (it->Name == "MixPlay") return it->Result;
    return 0xFFFF;
  }
};

TEST_F(LoadFlow, DuringTheLoadTheSlotPlaysNothingShowsItAndTheRestWorks) {
  GiveSlotSound(0, "other.wav", 500);
  const std::string a = Wave("a.wav", AFrames);
  // Handlers that let pending messages run (a timed press) must not land
  // the load before the checks are done.
  HoldMixerNotices(true);
  EditFile(Slot, a);
  TButton* play = W().PlayButton(Slot);

  ASSERT_TRUE(SlotLoading(Slot));
  EXPECT_EQ(play->Caption(), "a") << "the caption is shown at once";
  EXPECT_NE(play->Hint().find("Loading\u2026"), std::string::npos) << play->Hint();
  EXPECT_EQ(play->Font().Color, clGrayText) << "greyed while it loads";
  EXPECT_TRUE(play->Enabled()) << "enabled, as its caption says";
  EXPECT_EQ(MixWaveHandle{Slots[Slot].Play.Wave}, 0u);
  const TKey key = VK_0 + 1 + Slot;
  TUserInput::KeyDown(&W(), key);
  EXPECT_NE(LastPlayResult(), 0u) << "as for a slot without a wave";
  W().Button0->Click();
  EXPECT_EQ(LastPlayResult(), 0u) << "another slot plays";
  W().QuBtn->Click();
  // The timed loop goes on: slot 1 timed, pressed, its end replays it.
  ChooseTimed("1");
  W().Button0->Click();
  TMessage done{WaveDoneMessage, 0, 0, 0};
  W().WaveDone(done);
  EXPECT_TRUE(W().LoopTimer->Running());
  W().LoopTimerTimer(W().LoopTimer);
  EXPECT_EQ(LastPlayResult(), 0u) << "the timed slot replays";
  W().QuBtn->Click();
  EXPECT_TRUE(SlotLoading(Slot)) << "all of it while the load was under way";
  HoldMixerNotices(false);

  WaitForLoads();
  EXPECT_EQ(MixWaveFrames(MixSession, Slots[Slot].Play.Wave), AFrames);
  EXPECT_EQ(play->Hint().find("Loading"), std::string::npos) << play->Hint();
  EXPECT_NE(play->Font().Color, clGrayText);
  TUserInput::KeyDown(&W(), key);
  EXPECT_EQ(LastPlayResult(), 0u) << "loaded, it plays";
}

struct DuringRow {
  const char* name;
  // What the operator does while slot 3 loads file A (B: another file).
  std::function<void(LoadFlow&, const std::string& b)> during;
  uint32_t frames;  // slot 3's wave afterwards; 0 for none
  bool keepsPath;   // slot 3 still names file A or B
  int16_t channel;
};

void PrintTo(const DuringRow& row, std::ostream* os) { *os << row.name; }

class DuringALoad : public LoadFlow, public ::testing::WithParamInterface<DuringRow> {
 public:
  using LoadFlow::EditFile;
};

TEST_P(DuringALoad, NoStaleWaveLandsAndNothingIsTold) {
  const DuringRow& row = GetParam();
  const std::string a = Wave("a.wav", AFrames);
  const std::string b = Wave("b.wav", BFrames);
  int messages = 0;
  TUserInput::AnswerMessages([&](const std::string&) { ++messages; });
  EditFile(Slot, a);
  ASSERT_TRUE(SlotLoading(Slot));

  // Modal runs during the row do not land the load: what the row does
  // happens while it is under way.
  HoldMixerNotices(true);
  row.during(*this, b);
  HoldMixerNotices(false);
  WaitForLoads();

  EXPECT_FALSE(SlotLoading(Slot));
  EXPECT_EQ(MixWaveFrames(MixSession, Slots[Slot].Play.Wave), row.frames);
  EXPECT_EQ(Slots[Slot].Play.Wave == 0, row.frames == 0);
  EXPECT_EQ(Slots[Slot].WavePath.empty(), !row.keepsPath);
  EXPECT_EQ(Slots[Slot].Play.Session, MixSession);
  EXPECT_EQ(Slots[Slot].Play.Channel, row.channel);
  EXPECT_EQ(messages, 0);
  EXPECT_NE(W().PlayButton(Slot)->Font().Color, clGrayText);
}

void ConfirmClear() {
  TUserInput::WhenModal([](TForm& form) {
    EXPECT_EQ(&form, ConfClear);
    TUserInput::Click(ConfClear->BitBtn1);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DuringALoad,
    ::testing::Values(DuringRow{"NothingLandsTheFile", [](LoadFlow&, const std::string&) {},
                                AFrames, true, Slot},
                      DuringRow{"ASecondEditOfTheSlotLandsOnlyItsOwnFile",
                                [](LoadFlow& flow, const std::string& b) {
                                  static_cast<DuringALoad&>(flow).EditFile(Slot, b);
                                },
                                BFrames, true, Slot},
                      DuringRow{"ClearInTheEditorLandsNothing",
                                [](LoadFlow& flow, const std::string&) {
                                  flow.EditSlot(Slot, [](TEdtBtnForm& e) {
                                    ConfirmClear();
                                    e.ClearBtnClick(e.ClearBtn);
                                  });
                                },
                                0, false, Slot},
                      DuringRow{"AnOptionsEditWhileTheLoadLandsKeepsTheWave",
                                [](LoadFlow& flow, const std::string&) {
                                  flow.EditSlot(Slot, [&](TEdtBtnForm& e) {
                                    // The load lands while the editor is open.
                                    flow.WaitForLoads();
                                    e.ChnlSet->SetText("5");
                                    e.ChnlSetChange(e.ChnlSet);
                                  });
                                },
                                AFrames, true, 5},
                      DuringRow{"ClearAllLandsNothing",
                                [](LoadFlow& flow, const std::string&) {
                                  ConfirmClear();
                                  flow.W().Clear1->Click();
                                },
                                0, false, Slot},
                      DuringRow{"NewMixerSettingsLoadTheFileIntoTheNewSession",
                                [](LoadFlow& flow, const std::string&) {
                                  TUserInput::WhenModal([](TForm&) {
                                    TUserInput::PickRadioItem(MixerSet->PbackRate, 1);
                                    TUserInput::Click(MixerSet->OkButn);
                                  });
                                  flow.W().MixerCfg->Click();
                                },
                                2 * AFrames, true, Slot}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(LoadFlow, TheEndOfTheRunDuringALoadLeavesNoThread) {
  const int threads = ProcessThreadCount();
  EditFile(Slot, Wave("a.wav", AFrames));
  // The second editor's modal run may land the first load, or not.
  EditFile(Slot + 1, Wave("b.wav", BFrames));
  ASSERT_TRUE(SlotLoading(Slot + 1));
  Jingler->DoDestroy();
  EXPECT_LE(ProcessThreadCount(), threads);
  EXPECT_FALSE(SlotLoading(Slot + 1));
  delete Jingler;
  Jingler = nullptr;
}

}  // namespace
