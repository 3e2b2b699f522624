// F1 across the program's own windows, built as start-up builds them: which
// help context each place asks for, and where nothing is asked.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HelpFile.h"
#include "HelpWindow.h"
#include "QtControlImpl.h"
#include "SlotTable.h"
#include "Startup.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TJingler.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TUserInput.h"
#include "mixer.h"

namespace {

// Runs the program's real windows with the help viewer replaced by a recorder, presses F1 in one
// place after another and compares the contexts requested, in order. The fixture starts the
// program on silent output, then installs a lambda that appends each context to asked_ and answers
// viewerStarts_, so a test can play a viewer that fails. Focus, modal runs and menus are driven
// through TUserInput, and tests that loop over cases clear asked_ before each one. The last test
// presses no key: it walks the forms and menus and looks up each context it finds in the shipped
// help file.
class HelpChain : public testing::Test {
 protected:
  // The recorder goes in after StartJingler so that it replaces whatever viewer start-up has set.
  void SetUp() override {
    MixSetOutputKind(MixOutputKind::Silent);
    StartJingler(JINGLER_APP_DIR, &help_);
    // The answer decides what F1 does next: on false, the main window's request is followed by one
    // for the focused control.
    Application->SetHelpViewer([this](const std::string&, int context, TForm*) {
      asked_.push_back(context);
      return viewerStarts_;
    });
    AboutShown = true;  // the first activation must not hold the test in the About box
    Jingler->Show();
    Application->ProcessMessages();
  }
  // A test that stopped halfway may leave a menu open; Esc is repeated until none is left for the
  // next test.
  void TearDown() override {
    while (TUserInput::MenuOpen()) TUserInput::PressKey(Jingler, VK_ESCAPE);
  }

  // Shows `form` modally, runs `inside` in its run, then closes it with
  // Enter (the About box has no cancel button for Esc).
  void InModalRun(TForm* form, const std::function<void()>& inside) {
    // Registered before ShowModal, which returns only once the form has closed; the Enter at the
    // end of this callback is what closes it.
    TUserInput::WhenModal([&](TForm& shown) {
      EXPECT_EQ(&shown, form);
      inside();
      TUserInput::PressKey(&shown, VK_RETURN);
    });
    form->ShowModal();
  }

  // StartJingler keeps working with this object's address, so it is a member and lasts through
  // TearDown.
  HelpWindow help_;
  std::vector<int> asked_;
  bool viewerStarts_ = true;
};

// Context 2 is requested first whichever control has the focus. With a failing viewer the loop box
// gives {2, 4}: 2 is refused, then the box's own 4 is tried. F1 with Shift, Ctrl or Alt requests
// nothing.
TEST_F(HelpChain, MainWindowAsksForItsOwnContextFirst) {
  struct Case {
    const char* name;
    TControl* focus;
    TShiftState shift;
    bool viewerStarts;
    std::vector<int> asked;
  };
  const Case cases[] = {
      {"loop box", Jingler->CheckBox0, 0, true, {2}},
      {"edit button", Jingler->EdtBtn3, 0, true, {2}},
      {"timed-loop box", Jingler->LoopChnl, 0, true, {2}},
      {"QUIET!", Jingler->QuBtn, 0, true, {2}},
      // When the viewer cannot start, the focused control's own context follows.
      {"loop box, viewer fails", Jingler->CheckBox0, 0, false, {2, 4}},
      {"timed-loop box, viewer fails", Jingler->LoopChnl, 0, false, {2, 5}},
      {"Shift+F1", Jingler->CheckBox0, ssShift, true, {}},
      {"Ctrl+F1", Jingler->CheckBox0, ssCtrl, true, {}},
      {"Alt+F1", Jingler->CheckBox0, ssAlt, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    viewerStarts_ = c.viewerStarts;
    c.focus->SetFocus();
    // Lets the focus change take effect before the key arrives.
    Application->ProcessMessages();
    TUserInput::PressKey(Jingler, VK_F1, c.shift);
    EXPECT_EQ(asked_, c.asked);
  }
}

// Unlike the main window, the editor lets the focused control answer first: with the focus on
// HiPriOn, F1 requests 10 and nothing else. All the cases share one modal run.
TEST_F(HelpChain, SlotEditorAsksForTheFocusedControlsContext) {
  struct Case {
    const char* name;
    TControl* focus;
    std::vector<int> asked;
  };
  const Case cases[] = {
      {"Priority", EdtBtnForm->HiPriOn, {10}},   {"Queue", EdtBtnForm->QueueOn, {9}},
      {"Next Chan.", EdtBtnForm->LRChanl, {11}}, {"caption box", EdtBtnForm->BtnCapt, {6}},
      {"channel box", EdtBtnForm->ChnlSet, {7}},
  };
  EdtBtnForm->FilePth->SetCaption("");
  EdtBtnForm->BtnCapt->SetText("            ");
  EdtBtnForm->SlotParams = Slots[0].Play;
  InModalRun(EdtBtnForm, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      asked_.clear();
      c.focus->SetFocus();
      Application->ProcessMessages();
      TUserInput::PressKey(EdtBtnForm, VK_F1);
      EXPECT_EQ(asked_, c.asked);
    }
  });
}

TEST_F(HelpChain, AboutBoxAndClearConfirmationAskForNothing) {
  // The cast gives both elements the same type, which the braced list needs for its type to be
  // deduced.
  for (TForm* form : {AboutBox, static_cast<TForm*>(ConfClear)}) {
    asked_.clear();
    InModalRun(form, [&] { TUserInput::PressKey(form, VK_F1); });
    EXPECT_TRUE(asked_.empty());
  }
}

// An open menu takes F1 before the window does: Mixer highlighted gives 14, not the main window's
// 2. The menu must be closed afterwards, so each case starts without one.
TEST_F(HelpChain, HighlightedMenuItemAsksForItsMenusContextAndClosesTheMenu) {
  struct Case {
    const char* name;
    TMenuItem* item;
    std::vector<int> asked;
  };
  const Case cases[] = {
      {"Config. > Mixer", Jingler->MixerCfg, {14}},
      {"Form > Safety", Jingler->Safety1, {13}},
      {"Help > About", Jingler->About1, {16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    TUserInput::HighlightMenuItem(c.item);
    // Without an open menu F1 would go to the window, and the case would test something else.
    ASSERT_TRUE(TUserInput::MenuOpen());
    TUserInput::PressKey(Jingler, VK_F1);
    EXPECT_EQ(asked_, c.asked);
    EXPECT_FALSE(TUserInput::MenuOpen());
  }
}

// The focus is put on a control with a context of its own (5) to show that the command ignores it
// and requests 0, once.
TEST_F(HelpChain, HelpMenuCommandAsksForTheContents) {
  Jingler->LoopChnl->SetFocus();
  Jingler->HelpItm->Click();
  EXPECT_EQ(asked_, std::vector<int>{0});
}

// Every help context that a window, control or menu item of the program
// carries names a topic of the shipped help file, so no F1 finds nothing.
TEST_F(HelpChain, EveryContextInUseHasATopic) {
  std::map<int, std::string> inUse;  // context, the first place that carries it
  // A std::function, because the lambda has to call itself for the children. Context 0 counts as
  // none set, and emplace keeps the first place found for a context.
  std::function<void(TControl*, const std::string&)> controls = [&](TControl* c,
                                                                    const std::string& form) {
    if (c->HelpContext() != 0) inUse.emplace(c->HelpContext(), form + "." + c->Name());
    for (TControl* child : c->Impl()->children) controls(child, form);
  };
  std::function<void(TMenuItem*)> items = [&](TMenuItem* item) {
    if (item->HelpContext() != 0) inUse.emplace(item->HelpContext(), "menu " + item->Caption());
    for (TMenuItem* sub : item->Items()) items(sub);
  };
  // Menu items are not among a form's child controls, so they are walked separately.
  for (TForm* form : Application->Forms()) {
    controls(form, form->Name());
    if (form->Menu())
      for (TMenuItem* item : form->Menu()->Items()) items(item);
  }
  // Guards against a walk that finds nothing, which would let the loop at the end pass without
  // checking anything.
  ASSERT_GT(inUse.size(), 5u);
  HelpFile file;
  std::string error;
  ASSERT_TRUE(file.Load(FindHelpFile(JINGLER_APP_DIR), &error)) << error;
  for (const auto& [context, place] : inUse)
    EXPECT_NE(file.Topic(context), nullptr) << place << ": " << context;
}

}  // namespace
