/*
 * Drives the rate and stereo dialog through whole showings, from a table of cases and one
 * parameterised test. The showings of a case run in order on one dialog object, so what one leaves
 * in the controls is what the next must open with. The operator's part runs in a callback while
 * ShowModal is active and stores what it saw in locals, which are checked after closing.
 */
#include "TMixerSet.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "DialogDriving.h"
#include "TUserInput.h"

namespace {

// The operator's choice of rate: a click on the item's radio button.
void ChooseRate(TMixerSet& dialog, int item) { TUserInput::PickRadioItem(dialog.PbackRate, item); }

// One showing: what the dialog shows as it opens, what the operator does and
// how the dialog is closed, and what the caller then reads.
struct Showing {
  int itemAtOpen;
  bool stereoAtOpen;
  int rate;  // item to choose, -1: leave it
  bool toggleStereo;
  Closing closing;
  int modalResult;
  // Read from the controls after closing, whatever the result: EscIsCancel picks 2, gets mrCancel
  // and still expects 2 here.
  int item;
  bool stereo;
};

struct SettingsCase {
  const char* name;
  std::vector<Showing> showings;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

const SettingsCase SettingsCases[] = {
    {"FirstShowingIsElevenKiloMonoAndEnterIsOk",
     {{0, false, -1, false, Closing::Enter, mrOk, 0, false}}},
    {"TwentyTwoAndStereo", {{0, false, 1, true, Closing::Enter, mrOk, 1, true}}},
    {"StereoOnly", {{0, false, -1, true, Closing::ClickOk, mrOk, 0, true}}},
    {"EscIsCancel", {{0, false, 2, false, Closing::Esc, mrCancel, 2, false}}},
    {"ClosingTheWindowIsCancel", {{0, false, 1, false, Closing::WindowClose, mrCancel, 1, false}}},
    {"OkChoiceIsShownNextTime",
     {{0, false, 1, true, Closing::Enter, mrOk, 1, true},
      {1, true, -1, false, Closing::Enter, mrOk, 1, true}}},
    {"CancelledChoiceIsShownNextTimeAndOkThereAppliesIt",
     {{0, false, 2, true, Closing::ClickCancel, mrCancel, 2, true},
      {2, true, -1, false, Closing::Enter, mrOk, 2, true}}},
    {"BackToElevenMono",
     {{0, false, 2, true, Closing::Enter, mrOk, 2, true},
      {2, true, 0, true, Closing::Enter, mrOk, 0, false},
      {0, false, -1, false, Closing::Esc, mrCancel, 0, false}}},
};

class MixerSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(MixerSettings, KeepsTheLastChoiceAcrossShowings) {
  auto dialog = std::make_unique<TMixerSet>();
  // MixerSet only borrows the dialog, which the unique_ptr owns, so it is cleared before the
  // dialog is destroyed.
  MixerSet = dialog.get();
  for (std::size_t i = 0; i < GetParam().showings.size(); ++i) {
    SCOPED_TRACE("showing " + std::to_string(i + 1));
    const Showing& s = GetParam().showings[i];
    // No row expects -1, so a callback that never ran fails the check on the item at open.
    int itemAtOpen = -1;
    bool stereoAtOpen = false;
    bool okFocused = false;
    // Has to be set up before ShowModal, which returns only once the dialog is closed.
    TUserInput::WhenModal([&](TForm& form) {
      itemAtOpen = dialog->PbackRate->ItemIndex();
      stereoAtOpen = dialog->StereoOn->Checked();
      okFocused = i == 0 && dialog->OkButn->Focused();
      if (s.rate >= 0) ChooseRate(*dialog, s.rate);
      // A click flips the box, so the result depends on the opening state: the second showing of
      // BackToElevenMono opens stereo and ends mono.
      if (s.toggleStereo) TUserInput::Click(dialog->StereoOn);
      // Enter presses OK wherever the focus is.
      CloseDialog(form, dialog->OkButn, dialog->CanclBtn, s.closing);
    });
    EXPECT_EQ(dialog->ShowModal(), s.modalResult);
    EXPECT_EQ(itemAtOpen, s.itemAtOpen);
    EXPECT_EQ(stereoAtOpen, s.stereoAtOpen);
    if (i == 0) {
      EXPECT_TRUE(okFocused) << "the focus starts on OK";
    }
    EXPECT_EQ(dialog->PbackRate->ItemIndex(), s.item);
    EXPECT_EQ(dialog->StereoOn->Checked(), s.stereo);
  }
  MixerSet = nullptr;
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, MixerSettings, ::testing::ValuesIn(SettingsCases),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
