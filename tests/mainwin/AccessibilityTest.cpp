// What a screen reader meets in the main window, read through Qt's
// accessibility interface as assistive technology reads it.
#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

#include "FormWidget.h"
#include "MainWindowFixture.h"

namespace {

// One node of the accessibility tree, its texts copied out so that a list stays as it was read
// while the window changes.
struct Met {
  QAccessible::Role role;
  std::string name;
  std::string description;
};

// Goes depth first and puts a parent ahead of its children; the starting node itself is not
// recorded. A null child is passed over and its later siblings are still read.
void Walk(QAccessibleInterface* node, std::vector<Met>& out) {
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (child == nullptr) continue;
    out.push_back({child->role(), child->text(QAccessible::Name).toStdString(),
                   child->text(QAccessible::Description).toStdString()});
    Walk(child, out);
  }
}

// Shows the window before reading it and leaves it visible, so hiding it again is up to the
// caller.
std::vector<Met> MetIn(TForm* form) {
  std::vector<Met> met;
  QWidget* window = FormWidget(form);
  window->show();
  Walk(QAccessible::queryAccessibleInterface(window), met);
  return met;
}

bool Interactive(QAccessible::Role role) {
  return role == QAccessible::PushButton || role == QAccessible::CheckBox ||
         role == QAccessible::EditableText || role == QAccessible::ComboBox ||
         role == QAccessible::Slider;
}

// The description a reader gets for the control named `name`; "?" when no
// control has the name.
std::string DescriptionOf(const std::vector<Met>& met, const std::string& name) {
  // The first match in walk order wins, so a name used twice gives the description of the earlier
  // control.
  for (const Met& m : met)
    if (m.name == name) return m.description;
  return "?";
}

// The arrows of a spin button are its parts, described with the whole.
bool SpinArrow(const Met& m) {
  return m.role == QAccessible::PushButton && (m.name == "Up" || m.name == "Down");
}

TEST_F(MainWindowTest, EveryControlOfEveryWindowIsNamedAndDescribed) {
  for (TForm* form : std::vector<TForm*>{&W(), EdtBtnForm, MixerSet, ConfClear, MixerVrs, Levels}) {
    for (const Met& m : MetIn(form)) {
      if (!Interactive(m.role)) continue;
      // Comes before the arrow exemption: arrows are excused from having a description, not from
      // having a name.
      EXPECT_NE(m.name, "") << form->Caption() << ": a control of role " << m.role;
      if (SpinArrow(m)) continue;
      EXPECT_NE(m.description, "") << form->Caption() << ": " << m.name;
    }
    FormWidget(form)->hide();
  }
}

TEST_F(MainWindowTest, TheNamesFollowTheSlots) {
  // Slot indexes start at 0 while the names count from 1, so index 2 is Slot 3. The press comes
  // after the sound and the loop box are set, so that it starts a loop.
  GiveSlotSound(2, "Applause", SessionRate());
  SetLoop(2, true);
  W().PlayButton(2)->Click();
  struct Row {
    const char* name;
    const char* description;
  };
  const std::vector<Met> looping = MetIn(&W());
  // Slot 1 is left untouched, so its rows check the names for no sound and no loop beside those of
  // the looping Slot 3.
  for (const Row& row :
       {Row{"Slot 3 play: Applause", "key 3 presses it"},
        Row{"Slot 3 loop, looping", "Checked, a press of Slot 3 plays it until pressed again"},
        Row{"Slot 3 edit", "Chooses the wave file, caption and channel of Slot 3"},
        Row{"Slot 1 play, no sound", "key 1 presses it"},
        Row{"Slot 1 loop", "Checked, a press of Slot 1 plays it until pressed again"},
        Row{"QUIET!", "Stops every sound at once; the Ctrl key presses it"},
        Row{"Timed loop slot", "The slot that plays again after each pause; -- for none"},
        Row{"Timed loop pause in seconds", "The pause between passes of the timed loop"}})
    EXPECT_EQ(DescriptionOf(looping, row.name), row.description) << row.name;

  W().QuBtn->Click();
  const std::vector<Met> quiet = MetIn(&W());
  EXPECT_EQ(DescriptionOf(quiet, "Slot 3 loop, looping"), "?") << "QUIET! ends the loop";
  // Finds the box under its plain name, so the check above cannot pass merely because the box went
  // missing.
  EXPECT_NE(DescriptionOf(quiet, "Slot 3 loop"), "?");

  // The edit buttons carry no caption: their name is their tooltip too.
  for (int i = 0; i < SlotCount; ++i)
    EXPECT_EQ(W().EditButton(i)->Hint(), "Slot " + std::to_string(i + 1) + " edit");
}

}  // namespace
