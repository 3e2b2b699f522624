// The progress dialog: how its run ends, and that it shows what the work's
// poll tells.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "QtControlImpl.h"
#include "TApplication.h"
#include "TProgressDialog.h"
#include "ToolkitTesting.h"

namespace {

struct ProgressCase {
  const char* name;
  std::function<void(TProgressDialog&)> act;  // inside the run
  int expectedResult;
};

class ProgressEnd : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressEnd, EndsAsTheWorkOrTheOperatorSays) {
  const ProgressCase& c = GetParam();
  TProgressDialog dialog;
  double fraction = 0.25;
  TUserInput::WhenModal([&](TForm&) { c.act(dialog); });
  EXPECT_EQ(dialog.Run([&] { return fraction; }), c.expectedResult);
  EXPECT_FALSE(dialog.Modal());
  // Outside a run Finish does nothing: the next run waits for its own.
  dialog.Finish();
  TUserInput::WhenModal([&](TForm&) { TUserInput::Click(dialog.CancelBtn); });
  EXPECT_EQ(dialog.Run([&] { return fraction; }), mrCancel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressEnd,
    ::testing::Values(
        ProgressCase{"FinishedByTheWork", [](TProgressDialog& d) { d.Finish(); }, mrOk},
        ProgressCase{"CancelButton", [](TProgressDialog& d) { TUserInput::Click(d.CancelBtn); },
                     mrCancel},
        ProgressCase{"Esc", [](TProgressDialog& d) { TUserInput::PressKey(&d, VK_ESCAPE); },
                     mrCancel},
        ProgressCase{"FinishWithCancelInOnePass",
                     [](TProgressDialog& d) {
                       d.Finish();
                       TUserInput::Click(d.CancelBtn);
                     },
                     mrOk}),
    [](const auto& each) { return std::string(each.param.name); });

// The bar shows the poll's answer from the start of the run: a length up
// to the whole, or busy while the work cannot tell.
TEST(ProgressDialog, TheBarShowsThePoll) {
  TProgressDialog dialog;
  for (const auto& [told, shown] :
       {std::pair{-1.0, -1.0}, {0.0, 0.0}, {0.5, 0.5}, {7.0, 1.0}, {-0.2, -1.0}}) {
    double seen = -9;
    TUserInput::WhenModal([&](TForm&) {
      seen = dialog.Bar->Position();
      dialog.Finish();
    });
    dialog.Run([told = told] { return told; });
    EXPECT_EQ(seen, shown) << told;
  }
}

}  // namespace

namespace {

// Started without a modal run: the other forms keep their input and their
// activation, and each way of ending runs OnEnd once with its result.
struct StartCase {
  const char* name;
  std::function<void(TProgressDialog&)> end;
  int expectedResult;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ProgressStarted : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgressStarted, LeavesTheOtherFormsFreeAndEndsOnce) {
  const StartCase& c = GetParam();
  auto other = ShownForm();
  RunLog log;
  other->OnDeactivate = log.Note("other deactivated");
  TProgressDialog dialog;
  std::vector<int> ends;
  dialog.OnEnd = [&](int result) { ends.push_back(result); };
  double fraction = 0.5;
  dialog.Start([&] { return fraction; }, 10);
  TUserInput::Wait(30);
  EXPECT_TRUE(dialog.Visible());
  EXPECT_TRUE(dialog.Started());
  EXPECT_FALSE(Application->ModalRunning());
  EXPECT_EQ(dialog.Bar->Position(), 0.5);
  fraction = 0.75;
  TUserInput::Wait(30);
  EXPECT_EQ(dialog.Bar->Position(), 0.75) << "it polls while it shows";

  c.end(dialog);
  TUserInput::Wait(1);
  EXPECT_EQ(ends, std::vector<int>{c.expectedResult});
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Started());
  dialog.Finish();  // once ended, nothing more
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(log.runs, std::vector<std::string>{}) << "the other form stayed the active one";
}

void CloseBox(TProgressDialog& d) {
  QCloseEvent event;
  QCoreApplication::sendEvent(d.Impl()->widget, &event);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressStarted,
    ::testing::Values(
        StartCase{"FinishedByTheWork", [](TProgressDialog& d) { d.Finish(); }, mrOk},
        StartCase{"CancelButton", [](TProgressDialog& d) { TUserInput::Click(d.CancelBtn); },
                  mrCancel},
        StartCase{"Esc", [](TProgressDialog& d) { TUserInput::PressKey(&d, VK_ESCAPE); }, mrCancel},
        StartCase{"CloseBox", CloseBox, mrCancel}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
