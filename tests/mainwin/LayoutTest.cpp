// The main window as laid out: every control's place, caption, tag, help
// context, tab order and start state, and the menu tree.
#include <string>
#include <vector>

#include "MainWindowFixture.h"

namespace {

// Compares the freshly built main window with tables of expected values. LayoutTable pairs live
// control pointers with the place, text, tag, help context and tab order they should have, and one
// test walks its rows; tooltips and the menu tree have tables of their own, while form settings
// and start states are checked directly. A value of -1 in a row means that this property is not
// compared. A change to the window's layout has to be made in these tables too.
struct ControlRow {
  TControl* control;
  std::string name;
  int left, top, width, height;  // width -1: the control sizes itself
  std::string text;              // caption, or the text of an edit or combo box
  int tag;
  int help;
  int tab;  // -1: no tab stop
  bool enabled;
};

// The caption or text belongs to the derived classes, so each cast is tried in turn. A control of
// no listed type gives "", and so does a null pointer, since dynamic_cast of null is null.
std::string TextOf(TControl* c) {
  if (auto* b = dynamic_cast<TButton*>(c)) return b->Caption();
  if (auto* b = dynamic_cast<TCheckBox*>(c)) return b->Caption();
  if (auto* l = dynamic_cast<TLabel*>(c)) return l->Caption();
  if (auto* e = dynamic_cast<TEdit*>(c)) return e->Text();
  if (auto* b = dynamic_cast<TComboBox*>(c)) return b->Text();
  return "";
}

std::vector<ControlRow> LayoutTable(TJingler& w) {
  std::vector<ControlRow> rows;
  for (int k = 0; k < 8; ++k) {
    // Rows start 24 apart but are 25 high, so neighbours share one pixel line: slot 1 covers 16 to
    // 40 and slot 2 starts at 40. Slot 8 starts at 184 and ends above QuBtn at 216.
    const int top = 16 + 24 * k;
    const std::string d = std::to_string(k);
    // The tag is the slot index from 0, while the caption counts from 1. Tab order runs down whole
    // columns, not along a row: play buttons 0 to 7, loop boxes 8 to 15, edit buttons 16 to 23.
    rows.push_back({w.LoopBox(k), "CheckBox" + d, 8, top, 33, 25, std::to_string(k + 1) + ":", k, 4,
                    8 + k, true});
    rows.push_back({w.PlayButton(k), "Button" + d, 48, top, 153, 25, "", k, 3, k, false});
    rows.push_back({w.EditButton(k), "EdtBtn" + d, 208, top, 25, 25, "", k, 2, 16 + k, true});
  }
  rows.push_back({w.Label1, "Label1", 8, 0, 32, 16, "Loop", 0, 0, -1, true});
  rows.push_back({w.Label2, "Label2", 88, 0, -1, -1, "Play Sound", 0, 0, -1, true});
  rows.push_back({w.Label3, "Label3", 208, 0, -1, -1, "Edit", 0, 0, -1, true});
  rows.push_back({w.QuBtn, "QuBtn", 8, 216, 97, 41, "QUIET!", 0, 2, 24, true});
  rows.push_back({w.LoopChnl, "LoopChnl", 112, 216, 41, 24, "--", 0, 5, 28, true});
  // Secs and Tenths stand left and right of LoopTime, each sharing one pixel column with it: 160 +
  // 17 is 177, and LoopTime starts at 176. Tab reaches LoopTime first, then Secs, Tenths and
  // LoopChnl.
  rows.push_back({w.Secs, "Secs", 160, 216, 17, 25, "", 0, 5, 26, true});
  rows.push_back({w.LoopTime, "LoopTime", 176, 216, 41, 24, "00.1", 0, 5, 25, true});
  rows.push_back({w.Tenths, "Tenths", 216, 216, 17, 25, "", 0, 5, 27, true});
  rows.push_back({w.Label4, "Label4", 112, 240, -1, -1, "Timed Loop (sec.)", 0, 0, -1, true});
  return rows;
}

TEST_F(MainWindowTest, FormSettings) {
  EXPECT_EQ(W().Caption(), "Jingler");
  EXPECT_EQ(W().ClientWidth(), 241);
  EXPECT_EQ(W().ClientHeight(), 265);
  EXPECT_EQ(W().BorderIcons(), biMinimize) << "minimize box only: no system menu";
  EXPECT_EQ(W().Color(), clWindow);
  EXPECT_EQ(W().HelpContext(), 2);
  // With KeyPreview the form sees a key before the focused control does, which the digit and Ctrl
  // shortcuts need.
  EXPECT_TRUE(W().KeyPreview());
  EXPECT_EQ(W().Menu(), W().MainMenu1);
  EXPECT_EQ(W().Font().Name, "System");
  EXPECT_EQ(W().Font().Height, -13);
  EXPECT_EQ(MainWnd, W().Handle());
}

TEST_F(MainWindowTest, ControlsStandWhereLaidOut) {
  W().Show();
  for (const ControlRow& row : LayoutTable(W())) {
    SCOPED_TRACE(row.name);
    TControl* c = row.control;
    // Must be an ASSERT: the checks below dereference the pointer, and a null one has to end the
    // test here.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), row.name);
    EXPECT_EQ(c->Left(), row.left);
    EXPECT_EQ(c->Top(), row.top);
    if (row.width >= 0) {
      EXPECT_EQ(c->Width(), row.width);
      EXPECT_EQ(c->Height(), row.height);
    }
    EXPECT_EQ(TextOf(c), row.text);
    EXPECT_EQ(c->Tag(), row.tag);
    EXPECT_EQ(c->HelpContext(), row.help);
    if (row.tab >= 0) {
      EXPECT_EQ(c->TabOrder(), row.tab);
    }
    EXPECT_EQ(c->Enabled(), row.enabled);
    EXPECT_TRUE(c->Visible());
    // Being a direct child of the window makes Left and Top client coordinates, as the table gives
    // them.
    EXPECT_EQ(c->Parent(), &W());
  }
}

// Every control without a caption, or whose use is not plain, says it.
TEST_F(MainWindowTest, TooltipsTellWhatTheControlsDo) {
  struct Row {
    TControl* control;
    std::string hint;
  };
  std::vector<Row> rows = {
      {W().QuBtn, "Silence everything (Ctrl)"},
      {W().LoopChnl, "The slot played again after each pause (-- for none)"},
      {W().LoopTime, "The pause between passes of the timed loop, in seconds"},
      {W().Secs, "Pause: a whole second more or less"},
      {W().Tenths, "Pause: a tenth of a second more or less"},
      {EdtBtnForm->FilePth, "Double-click to choose a file"},
  };
  for (int k = 0; k < 8; ++k) {
    const std::string n = std::to_string(k + 1);
    rows.push_back({W().PlayButton(k), "Play slot " + n + " (key " + n + ")"});
    rows.push_back({W().EditButton(k), "Slot " + n + " edit"});
  }
  for (const Row& row : rows) EXPECT_EQ(row.control->Hint(), row.hint) << row.control->Name();
}

TEST_F(MainWindowTest, ControlsStartState) {
  for (int k = 0; k < 8; ++k) {
    EXPECT_FALSE(W().LoopBox(k)->Checked()) << k;
    EXPECT_EQ(W().LoopBox(k)->Color(), clBtnFace) << k;
  }
  EXPECT_EQ(W().LoopChnl->Items(),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "--"}));
  // Two characters hold the longest item, "--"; likewise four hold the "00.1" that LoopTime starts
  // with.
  EXPECT_EQ(W().LoopChnl->MaxLength(), 2);
  EXPECT_TRUE(W().LoopTime->ReadOnly());
  EXPECT_EQ(W().LoopTime->MaxLength(), 4);
  EXPECT_EQ(W().LoopTimer->Interval(), 0u);
  EXPECT_FALSE(W().LoopTimer->Running());
}

struct MenuRow {
  TMenuItem* item;
  std::string name;
  std::string caption;
  TMenuItem* under;  // nullptr: the menu bar
  bool enabled;
  int help;
};

TEST_F(MainWindowTest, MenuTree) {
  TJingler& w = W();
  // Row order counts: among rows with the same parent, it is the order in which the items must
  // stand in that menu. A new menu item needs a row at its own place.
  const std::vector<MenuRow> rows = {
      {w.Form1, "Form1", "Form", nullptr, true, 13},
      {w.Safety1, "Safety1", "Safety", w.Form1, true, 13},
      {w.Clear1, "Clear1", "Clear", w.Form1, true, 13},
      {w.N1, "N1", "-", w.Form1, true, 0},
      {w.MixerDat, "MixerDat", "Mixer", w.Form1, true, 13},
      {w.Exit1, "Exit1", "Exit", w.Form1, true, 13},
      // Appended after the items above, which keep their places.
      {w.N4, "N4", "-", w.Form1, true, 0},
      {w.Levels1, "Levels1", "Levels\u2026", w.Form1, true, 21},
      {w.Config1, "Config1", "Config.", nullptr, true, 14},
      {w.LoadCfg, "LoadCfg", "Load", w.Config1, true, 17},
      {w.Save1, "Save1", "Save", w.Config1, true, 17},
      {w.N2, "N2", "-", w.Config1, true, 0},
      {w.MixerCfg, "MixerCfg", "Mixer", w.Config1, true, 14},
      {w.Default1, "Default1", "Default", nullptr, false, 15},
      {w.Help1, "Help1", "Help", nullptr, true, 16},
      {w.About1, "About1", "About", w.Help1, true, 16},
      {w.N3, "N3", "-", w.Help1, true, 0},
      {w.HelpItm, "HelpItm", "Help", w.Help1, true, 16},
  };
  std::vector<TMenuItem*> bar;
  std::vector<TMenuItem*> formItems, configItems, helpItems;
  for (const MenuRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.item->Name(), row.name);
    EXPECT_EQ(row.item->Caption(), row.caption);
    // A separator's enabled state is not compared, so the true in the rows captioned "-" has no
    // effect.
    if (row.caption != "-") {
      EXPECT_EQ(row.item->Enabled(), row.enabled);
    }
    EXPECT_EQ(row.item->HelpContext(), row.help);
    EXPECT_FALSE(row.item->Checked());
    EXPECT_EQ(row.item->ParentItem(), row.under);
    if (row.under == nullptr) bar.push_back(row.item);
    if (row.under == w.Form1) formItems.push_back(row.item);
    if (row.under == w.Config1) configItems.push_back(row.item);
    if (row.under == w.Help1) helpItems.push_back(row.item);
  }
  // Whole vectors of pointers are compared, so an item that is missing, extra or out of order
  // fails here, even one that has no row in the table.
  EXPECT_EQ(w.MainMenu1->Items(), bar);
  EXPECT_EQ(w.Form1->Items(), formItems);
  EXPECT_EQ(w.Config1->Items(), configItems);
  EXPECT_EQ(w.Help1->Items(), helpItems);
  EXPECT_TRUE(w.Default1->Items().empty());
}

}  // namespace
