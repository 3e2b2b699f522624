// Menu items: what runs OnClick, the check mark, enabled menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "QtControlImpl.h"
#include "QtMenuItemImpl.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "ToolkitTesting.h"

namespace {

// One way of running an item. `checked` is both the mark set beforehand and the mark expected
// afterwards, so no case may change it.
struct MenuItemCase {
  const char* name;
  bool enabled;
  bool checked;
  bool byProgram;  // Click() rather than choosing it
  int expectedRuns;
};

class MenuItemClick : public ::testing::TestWithParam<MenuItemCase> {};

// The handler only counts its runs, so nothing in the test touches the mark. A checkable QAction
// flips its own mark when triggered, and the toolkit has to keep that from showing: the mark is
// read from the item and from its action, and both must still equal the starting value.
TEST_P(MenuItemClick, RunsOnClickAndLeavesTheCheckMarkToTheHandler) {
  const MenuItemCase& c = GetParam();
  auto form = ShownForm();
  auto* menu = new TMainMenu(form.get());
  auto* top = new TMenuItem();
  top->SetCaption("Form");
  auto* item = new TMenuItem();
  item->SetCaption("Safety");
  top->Add(item);
  menu->Add(top);
  form->SetMenu(menu);
  item->SetEnabled(c.enabled);
  item->SetChecked(c.checked);
  int runs = 0;
  item->OnClick = [&](TObject*) { ++runs; };

  // The two routes part on a disabled item. QAction::trigger() does nothing while the action is
  // disabled, but Click() is expected to run the handler all the same: the table wants 0 runs for
  // DisabledCannotBeChosen and 1 for ProgramClickDisabled.
  if (c.byProgram)
    item->Click();
  else
    item->Impl()->action->trigger();  // what choosing it in the open menu does

  EXPECT_EQ(runs, c.expectedRuns);
  EXPECT_EQ(item->Checked(), c.checked);
  EXPECT_EQ(item->Impl()->action->isChecked(), c.checked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuItemClick,
    ::testing::Values(MenuItemCase{"Chosen", true, false, false, 1},
                      MenuItemCase{"ChosenWithCheckMark", true, true, false, 1},
                      MenuItemCase{"DisabledCannotBeChosen", false, false, false, 0},
                      MenuItemCase{"ProgramClick", true, false, true, 1},
                      MenuItemCase{"ProgramClickDisabled", false, true, true, 1}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(MenuTree, ItemsKnowTheirPlaceAndSeparatorsAreLines) {
  auto form = ShownForm();
  auto* menu = new TMainMenu(form.get());
  auto* top = new TMenuItem();
  top->SetCaption("Help");
  auto* about = new TMenuItem();
  about->SetCaption("About");
  auto* line = new TMenuItem();
  line->SetCaption("-");
  top->Add(about);
  top->Add(line);
  menu->Add(top);
  form->SetMenu(menu);
  EXPECT_EQ(menu->Items(), std::vector<TMenuItem*>{top});
  EXPECT_EQ(top->Items(), (std::vector<TMenuItem*>{about, line}));
  EXPECT_EQ(about->ParentItem(), top);
  // An item added straight to the menu has no parent item; ParentItem() names another item, not
  // the TMainMenu.
  EXPECT_EQ(top->ParentItem(), nullptr);
  EXPECT_EQ(menu->OwnerForm(), form.get());
  EXPECT_TRUE(line->Impl()->action->isSeparator());
  EXPECT_TRUE(line->Impl()->action->text().isEmpty()) << "a separator shows no text";
  // The item keeps the caption it was given even though its action's text is empty, so code
  // reading captions back still finds the "-".
  EXPECT_EQ(line->Caption(), "-");
  EXPECT_FALSE(about->Impl()->action->isSeparator());
  EXPECT_EQ(top->Impl()->action->menu(), top->Impl()->menu.get());
}

TEST(MenuTree, ADisabledBarMenuCannotBeOpened) {
  auto form = ShownForm();
  auto* menu = new TMainMenu(form.get());
  auto* config = new TMenuItem();
  config->SetCaption("Config.");
  auto* mixer = new TMenuItem();
  mixer->SetCaption("Mixer");
  config->Add(mixer);
  menu->Add(config);
  form->SetMenu(menu);
  config->SetEnabled(false);
  // The mixer itself stays enabled throughout; only the bar menu above it is disabled, and that
  // alone must keep it out of reach.
  TUserInput::HighlightMenuItem(mixer);
  EXPECT_FALSE(TUserInput::MenuOpen());
  config->SetEnabled(true);
  TUserInput::HighlightMenuItem(mixer);
  EXPECT_TRUE(TUserInput::MenuOpen());
  TUserInput::PressKey(form.get(), VK_ESCAPE);
  TUserInput::PressKey(form.get(), VK_ESCAPE);
  EXPECT_FALSE(TUserInput::MenuOpen());
}

// The bar shows what its menu holds, also when the menu changes after the
// form took it, and nothing once the menu is gone.
TEST(MenuTree, TheBarFollowsItsMenu) {
  auto form = ShownForm();
  auto* menu = new TMainMenu(form.get());
  auto* first = new TMenuItem();
  first->SetCaption("Form");
  menu->Add(first);
  form->SetMenu(menu);
  // The bar is looked up afresh at each use. Deleting the menu takes the bar away too, so a
  // pointer kept from before would dangle at the last check.
  auto bar = [&] { return form->Impl()->widget->findChild<QMenuBar*>(); };
  ASSERT_NE(bar(), nullptr);
  // Actions are compared by pointer: the bar has to hold the items' own actions, not copies of
  // them.
  EXPECT_EQ(bar()->actions(), QList<QAction*>{first->Impl()->action.get()});

  auto* later = new TMenuItem();
  later->SetCaption("Help");
  menu->Add(later);
  EXPECT_EQ(bar()->actions(),
            (QList<QAction*>{first->Impl()->action.get(), later->Impl()->action.get()}));

  // The form owns the menu, yet the menu may go first. The form must then forget its pointer as
  // well as drop the bar.
  delete menu;
  EXPECT_EQ(form->Menu(), nullptr);
  EXPECT_EQ(bar(), nullptr);
}

}  // namespace
