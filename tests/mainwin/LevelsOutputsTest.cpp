// The Levels window's outputs on the offline session, where the cue output
// runs on the silent output: the choices as the window lists them, its
// status line, and the PFL buttons with what cues.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "OutputChoice.h"
#include "TUserInput.h"

namespace {

class LevelsOutputsTest : public MainWindowTest {
 public:
  TLevels& L() { return *Levels; }
  void TearDown() override {
    ChooseCueDevice(false, "");
    ChooseOutputDevice("");
    MainWindowTest::TearDown();
  }
};

TEST_F(LevelsOutputsTest, TheChoicesAndTheStatusLineFollowWhatIsChosen) {
  struct Row {
    const char* name;
    std::string output;
    bool cueOn;
    std::string cue;
    const char* outputText;
    const char* cueText;
    const char* status;  // a part of it; "" for an empty line
  } rows[] = {
      {"at start", "", false, "", "Default", "None", ""},
      {"cue on the default, as the output", "", true, "", "Default", "Default",
       "the output's own device"},
      {"a device the server does not list", "gone_sink", true, "", "gone_sink (not there)",
       "Default", ""},
      {"the cue on the output's device", "gone_sink", true, "gone_sink", "gone_sink (not there)",
       "gone_sink (not there)", "the output's own device"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(ChooseOutputDevice(row.output));
    ASSERT_TRUE(ChooseCueDevice(row.cueOn, row.cue));
    EXPECT_EQ(L().Output->Text(), row.outputText);
    EXPECT_EQ(L().CueOutput->Text(), row.cueText);
    const std::string status = L().OutputStatus->Caption();
    if (*row.status == '\0') {
      EXPECT_EQ(status, "");
    } else {
      EXPECT_NE(status.find(row.status), std::string::npos) << status;
    }
    for (int k = 0; k < SlotCount; ++k)
      EXPECT_EQ(L().Columns[k].Pfl->Enabled(), row.cueOn) << "slot " << k + 1;
  }
  // A name with a control character is no device's: nothing changes.
  EXPECT_FALSE(ChooseOutputDevice("a\x1b[2J"));
  EXPECT_EQ(OutputDevice(), "gone_sink");
}

// A pick from the list chooses; typed text that names no item does not.
TEST_F(LevelsOutputsTest, APickChoosesAndTypingDoesNot) {
  L().CueOutput->SetText("Default");
  L().CueOutputChange(L().CueOutput);
  EXPECT_TRUE(CueOutputOn());
  L().CueOutput->SetText("Defau");
  L().CueOutputChange(L().CueOutput);
  EXPECT_TRUE(CueOutputOn());
  L().CueOutput->SetText("None");
  L().CueOutputChange(L().CueOutput);
  EXPECT_FALSE(CueOutputOn());
}

// PFL cues the slot's sound and shows it; pressed again, QUIET!, or the
// sound's end stops it; the main mix hears none of it.
TEST_F(LevelsOutputsTest, PflPlaysOnTheCueOutputAndStops) {
  GiveSlotSound(2, "pfl.wav", SessionRate() / 10);
  GiveSlotSound(3, "long.wav", SessionRate() * 4);
  ASSERT_TRUE(ChooseCueDevice(true, ""));
  TUserInput::Click(L().Columns[3].Pfl);
  EXPECT_EQ(PflSlot(), 3);
  EXPECT_EQ(L().Columns[3].Pfl->Caption(), "PFL on");
  std::vector<int16_t> out(BufferFrames());
  ASSERT_EQ(MixRenderOffline(MixSession, out.data(), out.size()), out.size());
  for (const int16_t s : out) ASSERT_EQ(s, 0) << "the house heard the PFL";
  TUserInput::Click(L().Columns[3].Pfl);
  EXPECT_EQ(PflSlot(), -1);
  EXPECT_EQ(L().Columns[3].Pfl->Caption(), "PFL");

  TUserInput::Click(L().Columns[3].Pfl);
  W().PressQuietKey();
  EXPECT_EQ(PflSlot(), -1) << "QUIET! left the PFL playing";

  TUserInput::Click(L().Columns[2].Pfl);
  EXPECT_EQ(PflSlot(), 2);
  // The cue output keeps real time: 0.1 s of sound ends within a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (PflSlot() != -1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(PflSlot(), -1) << "a PFL did not end with its sound";
}

}  // namespace
