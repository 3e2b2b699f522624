// The About box: it shows the program's icon, Enter closes it with OK, and
// F1 there asks for no help.
#include "TAboutBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "TApplication.h"
#include "TUserInput.h"

namespace {

TEST(AboutBox, ShowsTheProgramsIcon) {
  TAboutBox box;
  EXPECT_TRUE(box.IconLoaded());
  // A path that does not exist shows that IconLoaded can be false at all.
  TAboutBox broken("/nonexistent/icon.png");
  EXPECT_FALSE(broken.IconLoaded());
}

TEST(AboutBox, KeysInsideItsModalRun) {
  struct Case {
    const char* name;
    TKey key;
    TShiftState shift;
    bool closes;
  };
  const Case cases[] = {
      {"Enter presses OK", VK_RETURN, 0, true},
      {"F1 asks no help", VK_F1, 0, false},
      {"Shift+F1 asks no help", VK_F1, ssShift, false},
  };
  std::vector<int> requests;
  Application->SetHelpViewer([&](const std::string&, int context, TForm*) {
    requests.push_back(context);
    return true;
  });
  for (const Case& c : cases) {
    TAboutBox box;
    bool closedByKey = false;
    // Set before ShowModal, which returns only once the box is closed; the key has to be pressed
    // inside that run.
    TUserInput::WhenModal([&](TForm& form) {
      TUserInput::PressKey(&form, c.key, c.shift);
      closedByKey = form.ModalResult() != mrNone;
      // A key that leaves the box open would keep ShowModal from returning, so the run is ended
      // here with mrCancel, which the result check below expects for the F1 rows.
      if (!closedByKey) form.SetModalResult(mrCancel);
    });
    const int result = box.ShowModal();
    EXPECT_EQ(closedByKey, c.closes) << c.name;
    EXPECT_EQ(result, c.closes ? mrOk : mrCancel) << c.name;
  }
  EXPECT_TRUE(requests.empty());
  // The viewer holds a reference to the local requests, so it is removed before that goes out of
  // scope.
  Application->SetHelpViewer(nullptr);
}

}  // namespace
