// F1: which help context is asked for, from forms and from open menus.
#include <gtest/gtest.h>

#include <set>

#include "TApplication.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPanel.h"
#include "ToolkitTesting.h"

namespace {

// Records the contexts asked for; the viewer "starts" for those in
// `available`.
struct HelpFixture : ::testing::Test {
  HelpFixture() {
    Application->SetHelpViewer([this](const std::string&, int context, TForm*) {
      asked.push_back(context);
      return available.count(context) > 0;
    });
  }
  ~HelpFixture() override { Application->SetHelpViewer(nullptr); }
  std::vector<int> asked;
  std::set<int> available;
};

struct ChainCase {
  const char* name;
  bool keyPreview;
  int formContext, panelContext, boxContext, editContext;
  enum Focus { Edit, BoxInPanel, Nothing } focus;
  TShiftState shift;
  std::set<int> available;
  std::vector<int> expectedAsked;
};

class HelpChain : public HelpFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(HelpChain, AsksForTheContextTheChainGives) {
  const ChainCase& c = GetParam();
  available = c.available;
  auto form = ShownForm();
  form->SetKeyPreview(c.keyPreview);
  form->SetHelpContext(c.formContext);
  auto* panel = new TPanel(form.get());
  panel->SetBounds(8, 8, 120, 60);
  panel->SetHelpContext(c.panelContext);
  auto* box = new TCheckBox(panel);
  box->SetBounds(8, 8, 90, 20);
  box->SetHelpContext(c.boxContext);
  auto* edit = new TEdit(form.get());
  edit->SetBounds(8, 80, 100, 24);
  edit->SetHelpContext(c.editContext);
  int keyDowns = 0;
  form->OnKeyDown = [&](TObject*, TKey& key, TShiftState) {
    ++keyDowns;
    // The key handler runs before help is asked for.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(key, VK_F1);
  };
  if (c.focus == ChainCase::Edit) edit->SetFocus();
  if (c.focus == ChainCase::BoxInPanel) box->SetFocus();
  if (c.focus == ChainCase::Nothing) {
    edit->SetEnabled(false);
    box->SetEnabled(false);
  }

  TUserInput::PressKey(form.get(), VK_F1, c.shift);

  EXPECT_EQ(asked, c.expectedAsked);
  EXPECT_EQ(keyDowns, c.keyPreview ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, HelpChain,
    ::testing::Values(
        // Key preview: the form's own context first, and that is all when
        // the viewer starts.
        ChainCase{"PreviewOwnContext", true, 2, 0, 4, 5, ChainCase::Edit, 0, {2}, {2}},
        ChainCase{"PreviewWithBoxFocused", true, 2, 0, 4, 5, ChainCase::BoxInPanel, 0, {2}, {2}},
        // ... and when it does not, the focused control's chain.
        ChainCase{"PreviewRequestFails", true, 2, 0, 4, 5, ChainCase::Edit, 0, {}, {2, 5}},
        ChainCase{"NoPreviewFocusedControl", false, 6, 0, 10, 7, ChainCase::Edit, 0, {7}, {7}},
        ChainCase{
            "NoPreviewBoxOwnContext", false, 6, 3, 10, 7, ChainCase::BoxInPanel, 0, {10}, {10}},
        ChainCase{"EnclosingPanel", false, 6, 3, 0, 7, ChainCase::BoxInPanel, 0, {3}, {3}},
        ChainCase{"EnclosingForm", false, 6, 0, 0, 7, ChainCase::BoxInPanel, 0, {6}, {6}},
        ChainCase{"NoFocusUsesTheForm", false, 6, 3, 10, 7, ChainCase::Nothing, 0, {6}, {6}},
        // Nothing anywhere: nothing is asked for.
        ChainCase{"NoContextAtAll", false, 0, 0, 0, 0, ChainCase::Edit, 0, {0}, {}},
        // A failed request in a chain without preview ends there.
        ChainCase{"ChainRequestFails", false, 6, 3, 0, 7, ChainCase::BoxInPanel, 0, {}, {3}},
        // Only F1 alone counts.
        ChainCase{"ShiftF1", true, 2, 0, 4, 5, ChainCase::Edit, ssShift, {2}, {}},
        ChainCase{"CtrlF1", false, 6, 0, 10, 7, ChainCase::Edit, ssCtrl, {7}, {}},
        ChainCase{"AltF1", false, 6, 0, 10, 7, ChainCase::Edit, ssAlt, {7}, {}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(HelpFixture, AKeyHandlerThatTakesF1StopsHelp) {
  available = {2};
  auto form = ShownForm();
  form->SetKeyPreview(true);
  form->SetHelpContext(2);
  form->OnKeyDown = [](TObject*, TKey& key, TShiftState) { key = 0; };
  TUserInput::PressKey(form.get(), VK_F1);
  EXPECT_TRUE(asked.empty());
}

// The main window's menu tree in small: contexts 13 and 14 on the menus
// and their items, one menu and item without any.
struct MenuFixture : HelpFixture {
  MenuFixture() : form(ShownForm()) {
    auto* menu = new TMainMenu(form.get());
    form1 = Item("Form", 13);
    safety = Item("Safety", 13);
    plain = Item("Plain", 0);
    config = Item("Config.", 14);
    mixer = Item("Mixer", 14);
    bare = Item("Bare", 0);
    bareItem = Item("Nothing", 0);
    form1->Add(safety);
    form1->Add(plain);
    config->Add(mixer);
    bare->Add(bareItem);
    menu->Add(form1);
    menu->Add(config);
    menu->Add(bare);
    form->SetMenu(menu);
    form->SetKeyPreview(true);
    form->SetHelpContext(2);
    form->OnKeyDown = [this](TObject*, TKey&, TShiftState) { ++keyDowns; };
    available = {2, 13, 14};
    TUserInput::Wait(1);
  }
  ~MenuFixture() override {
    // No menu may stay open for the next test.
    while (TUserInput::MenuOpen()) TUserInput::PressKey(form.get(), VK_ESCAPE);
  }
  static TMenuItem* Item(const char* caption, int context) {
    auto* i = new TMenuItem();
    i->SetCaption(caption);
    i->SetHelpContext(context);
    return i;
  }
  std::unique_ptr<TForm> form;
  TMenuItem *form1, *safety, *plain, *config, *mixer, *bare, *bareItem;
  int keyDowns = 0;
};

struct MenuCase {
  const char* name;
  TMenuItem* MenuFixture::*highlight;
  TShiftState shift;
  std::vector<int> expectedAsked;
  bool expectedOpen;
};

class MenuHelp : public MenuFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuHelp, AsksForTheHighlightedItemsContextAndClosesTheMenu) {
  const MenuCase& c = GetParam();
  TUserInput::HighlightMenuItem(this->*c.highlight);
  ASSERT_TRUE(TUserInput::MenuOpen());
  TUserInput::PressKey(form.get(), VK_F1, c.shift);
  EXPECT_EQ(asked, c.expectedAsked);
  EXPECT_EQ(TUserInput::MenuOpen(), c.expectedOpen);
  // The open menu has the keys: the form's handler does not see F1.
  EXPECT_EQ(keyDowns, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuHelp,
    ::testing::Values(MenuCase{"ConfigMixer", &MenuFixture::mixer, 0, {14}, false},
                      MenuCase{"FormSafety", &MenuFixture::safety, 0, {13}, false},
                      // An item without a context takes its menu's.
                      MenuCase{"ItemWithoutContext", &MenuFixture::plain, 0, {13}, false},
                      // No context anywhere above: nothing, and the menu stays.
                      MenuCase{"NoContextAnywhere", &MenuFixture::bareItem, 0, {}, true},
                      MenuCase{"ShiftF1", &MenuFixture::mixer, ssShift, {}, true}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
