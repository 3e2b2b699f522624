// Shutdown signals: each of SIGTERM, SIGINT and SIGHUP reaches the UI thread
// once, SIGPIPE is ignored, and a signal ends the run even under the safety
// lock and with dialogs open, the session closed as after "Exit".
#include "SignalPipe.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDialog>
#include <algorithm>
#include <cstring>

#include "HelpWindow.h"
#include "RecordingMixer.h"
#include "Startup.h"
#include "TApplication.h"
#include "TJingler.h"
#include "TMixerSet.h"
#include "TUserInput.h"
#include "mixer.h"

namespace {

TEST(ShutdownSignals, EachEndingSignalIsSeenOnceOnTheUiThreadAndSigpipeIsIgnored) {
  ASSERT_GE(CatchShutdownSignals(), 0);
  int seen = 0;
  WatchShutdownSignals([&seen] { ++seen; });
  struct Case {
    int signo;
    int calls;
  };
  for (const Case c : {Case{SIGTERM, 1}, Case{SIGINT, 1}, Case{SIGHUP, 1}, Case{SIGPIPE, 0}}) {
    seen = 0;
    ASSERT_EQ(::raise(c.signo), 0);
    for (int i = 0; i < 50 && seen < c.calls; ++i) TUserInput::Wait(2);
    TUserInput::Wait(5);
    EXPECT_EQ(seen, c.calls) << strsignal(c.signo);
  }
  // A later watch takes the place of this one, which is not called again.
  seen = 0;
  int seenLater = 0;
  WatchShutdownSignals([&seenLater] { ++seenLater; });
  ASSERT_EQ(::raise(SIGTERM), 0);
  for (int i = 0; i < 50 && seenLater < 1; ++i) TUserInput::Wait(2);
  TUserInput::Wait(5);
  EXPECT_EQ(seenLater, 1);
  EXPECT_EQ(seen, 0) << "the replaced watch was called";
  WatchShutdownSignals(nullptr);
}

TEST(ShutdownSignals, EndTheRunUnderTheSafetyLockThroughOpenDialogsAndCloseTheSession) {
  MixSetOutputKind(MixOutputKind::Silent);
  ClearRecordedMixCalls();
  ASSERT_GE(CatchShutdownSignals(), 0);
  HelpWindow help;
  StartJingler(JINGLER_APP_DIR, &help);
  WatchShutdownSignals(EndRunForSignal);
  bool dialogEnded = false;
  // Runs inside the About box's modal run that the first activation starts.
  TUserInput::WhenModal([&](TForm&) {
    Jingler->Safety1->Click();
    // The lock refuses the window's close request...
    Jingler->Close();
    EXPECT_TRUE(Jingler->Visible());
    // ...but not the signal, with a form's and the platform's dialog open.
    TUserInput::WhenModal([&](TForm&) {
      ::raise(SIGTERM);
      QDialog platformDialog;
      platformDialog.exec();
      dialogEnded = true;
    });
    MixerSet->ShowModal();
  });
  EXPECT_EQ(Application->Run(), 0);
  EXPECT_TRUE(dialogEnded);
  EXPECT_TRUE(Application->Forms().empty());
  const std::vector<MixCall>& calls = RecordedMixCalls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [](const MixCall& call) { return call.Name == "MixCloseSession"; }));
}

}  // namespace
