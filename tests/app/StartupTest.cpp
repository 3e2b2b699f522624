// Start-up: the form set in its order, the About box handed to the main
// window, the help file beside the program, and the mixer's notices reaching
// the windows they name.
#include "Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "HelpWindow.h"
#include "RecordingMixer.h"
#include "SlotTable.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TJingler.h"
#include "TLevels.h"
#include "TMixerSet.h"
#include "TMixerVrs.h"
#include "TUserInput.h"
#include "TestWaves.h"
#include "mixer.h"

namespace {

// Each test starts the program anew on a cleared call record, so the first recorded call belongs
// to its own start. The output kind is set before StartJingler, because the main window opens the
// mixer session during start-up.
class Startup : public testing::Test {
 protected:
  void SetUp() override {
    MixSetOutputKind(MixOutputKind::Silent);
    ClearRecordedMixCalls();
  }
  HelpWindow help_;
};

TEST_F(Startup, CreatesTheSevenFormsMainWindowFirstAndHandsOverTheAboutBox) {
  StartJingler(JINGLER_APP_DIR, &help_);

  EXPECT_EQ(Application->Title(), "Jingler");
  EXPECT_EQ(Application->HelpFile(), JINGLER_APP_DIR "/JINGLER.HLP");
  const std::vector<TForm*>& forms = Application->Forms();
  ASSERT_EQ(forms.size(), 7u);
  const std::type_info* expected[] = {&typeid(TJingler),   &typeid(TEdtBtnForm), &typeid(TMixerSet),
                                      &typeid(TConfClear), &typeid(TAboutBox),   &typeid(TMixerVrs),
                                      &typeid(TLevels)};
  for (size_t i = 0; i < forms.size(); ++i) {
    const auto& form = *forms[i];
    EXPECT_EQ(typeid(form), *expected[i]) << i;
  }
  EXPECT_EQ(Application->MainForm(), Jingler);
  EXPECT_EQ(AboutBox, forms[4]);
  EXPECT_EQ(LevelsWindow, forms[6]);

  // The main window opens the session; the version dialog asks the library
  // after it, once.
  std::vector<std::string> names;
  for (const MixCall& call : RecordedMixCalls()) names.push_back(call.Name);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "MixConfigureInit");
  EXPECT_EQ(names.back(), "MixGetInfo");
  EXPECT_EQ(std::count(names.begin(), names.end(), "MixGetInfo"), 1);
}

TEST_F(Startup, HelpRequestsFindTheTopicsOfTheHelpFileBesideTheProgram) {
  StartJingler(JINGLER_APP_DIR, &help_);
  struct Case {
    int context;
    bool shown;
  };
  for (Case c :
       {Case{0, true}, Case{2, true}, Case{7, true}, Case{16, true}, Case{1, false}, Case{21, true},
        Case{22, true}, Case{8, false}, Case{12, false}, Case{23, false}}) {
    EXPECT_EQ(Application->HelpContext(c.context), c.shown) << c.context;
  }
  EXPECT_EQ(help_.CurrentContext(), 22);
  ASSERT_NE(help_.Window(), nullptr);
  EXPECT_TRUE(help_.Window()->isVisible());
}

TEST_F(Startup, WithoutAHelpFileTheFirstRequestSaysSoAndEveryOneReportsFalse) {
  StartJingler(TestDir() + "/nowhere/bin", &help_);
  std::vector<std::string> shown;
  TUserInput::AnswerMessages([&](const std::string& text) { shown.push_back(text); });
  for (int context : {2, 2, 0, 14}) EXPECT_FALSE(Application->HelpContext(context)) << context;
  TUserInput::AnswerMessages(nullptr);
  EXPECT_EQ(help_.Window(), nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("JINGLER.HLP"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find(TestDir() + "/nowhere/share/jingler"), std::string::npos) << shown[0];
}

// The help file beside the program (a build tree) wins over the installed
// one in ../share/jingler.
TEST(HelpFileLookup, BesideTheProgramThenInTheDataFolderRelativeToIt) {
  struct Case {
    const char* name;
    bool beside;
    bool inData;
    const char* found;  // relative to the prefix; "" for none
  };
  for (Case c : {Case{"Neither", false, false, ""}, Case{"Beside", true, false, "bin/JINGLER.HLP"},
                 Case{"Installed", false, true, "share/jingler/JINGLER.HLP"},
                 Case{"Both", true, true, "bin/JINGLER.HLP"}}) {
    const std::filesystem::path prefix = std::filesystem::path(TestDir()) / "prefix" / c.name;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/jingler");
    if (c.beside) std::ofstream(prefix / "bin/JINGLER.HLP") << "x";
    if (c.inData) std::ofstream(prefix / "share/jingler/JINGLER.HLP") << "x";
    const std::string expected = *c.found ? (prefix / c.found).string() : "";
    EXPECT_EQ(FindHelpFile((prefix / "bin").string()), expected) << c.name;
  }
}

TEST_F(Startup, TheEndOfAPlayReachesTheWindowItNamesAsAMessage) {
  StartJingler(JINGLER_APP_DIR, &help_);
  TForm listener;
  int done = 0;
  listener.SetMessageHandler(WaveDoneMessage, [&](TMessage&) { ++done; });

  // StartJingler must have run by now, as this global session is the one the main window opened.
  const MixSessionHandle session = MixSession;
  ASSERT_NE(session, 0);
  const std::string path = WriteTestWave("short.wav", TestWave{});
  PlayParams play{};
  play.Size = sizeof(PlayParams);
  play.Session = session;
  play.Channel = 3;
  play.Wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  // The listener is never shown; its handle alone is what the notice is addressed to.
  play.NotifyWnd = listener.Handle();
  play.Flags = PlayClearQueue | PlayHighPriority;
  // The braces make a temporary copy, so the macro binds its reference to that and not to the
  // struct's field.
  ASSERT_NE(MixWaveHandle{play.Wave}, 0u);
  ASSERT_EQ(MixPlay(&play), 0);

  // 0.1 s of sound; no MixPump here: the notice must come by itself.
  TUserInput::Wait(400);
  // Exactly one: neither a lost notice nor a repeated one passes.
  EXPECT_EQ(done, 1);
}

}  // namespace
