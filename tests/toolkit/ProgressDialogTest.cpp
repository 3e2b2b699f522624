// The progress dialog: how its run ends, and that it shows what the work's
// poll tells.
#include <gtest/gtest.h>

#include <functional>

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
    ::testing::Values(ProgressCase{"FinishedByTheWork", [](TProgressDialog& d) { d.Finish(); }, mrOk},
                      ProgressCase{"CancelButton", [](TProgressDialog& d) { TUserInput::Click(d.CancelBtn); },
                                   mrCancel},
                      ProgressCase{"Esc", [](TProgressDialog& d) { TUserInput::PressKey(&d, VK_ESCAPE); }, mrCancel},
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
  for (const auto& [told, shown] : {std::pair{-1.0, -1.0}, {0.0, 0.0}, {0.5, 0.5}, {7.0, 1.0}, {-0.2, -1.0}}) {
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
