// Push buttons and glyph buttons: which clicks reach OnClick, the progress
// bar; and what every control kind tells a screen reader.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QWidget>
#include <functional>

#include "QtControlImpl.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TSpinButton.h"
#include "TButton.h"
#include "ToolkitTesting.h"

namespace {

enum class Press { Program, User };

struct ClickCase {
  const char* name;
  bool enabled;
  Press press;
  int expectedRuns;
};

class ButtonClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClick, RunsOnClickAsTheRulesSay) {
  const ClickCase& c = GetParam();
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetBounds(10, 10, 80, 25);
  button->SetCaption("Play");
  auto* other = new TButton(form.get());
  other->SetBounds(10, 50, 80, 25);
  RunLog log;
  button->OnClick = log.Note("button");
  other->OnClick = log.Note("other");
  button->SetEnabled(c.enabled);

  if (c.press == Press::Program)
    button->Click();
  else
    TUserInput::Click(button);

  EXPECT_EQ(log.Count("button"), c.expectedRuns);
  EXPECT_EQ(log.Count("other"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonClick,
                         ::testing::Values(ClickCase{"ProgramEnabled", true, Press::Program, 1},
                                           // A key shortcut's click reaches a disabled button too.
                                           ClickCase{"ProgramDisabled", false, Press::Program, 1},
                                           ClickCase{"UserEnabled", true, Press::User, 1},
                                           ClickCase{"UserDisabled", false, Press::User, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonClick, SetsTheFormsModalResultBeforeTheHandlerRuns) {
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetModalResult(mrOk);
  int seen = -1;
  button->OnClick = [&](TObject*) { seen = form->ModalResult(); };
  button->Click();
  EXPECT_EQ(seen, mrOk);
  EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST(ButtonClick, WithoutModalResultLeavesTheFormsAlone) {
  auto form = ShownForm();
  form->SetModalResult(7);
  auto* button = new TButton(form.get());
  button->Click();
  EXPECT_EQ(form->ModalResult(), 7);
}

struct KindCase {
  const char* name;
  TBitBtnKind kind;
  const char* caption;
  int modalResult;
  bool isDefault;
  bool isCancel;
};

class BitBtnKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(BitBtnKind, BringsItsCaptionResultAndRole) {
  const KindCase& c = GetParam();
  auto form = ShownForm();
  auto* button = new TBitBtn(form.get());
  button->SetKind(c.kind);
  EXPECT_EQ(button->Kind(), c.kind);
  EXPECT_EQ(button->Caption(), c.caption);
  EXPECT_EQ(button->ModalResult(), c.modalResult);
  EXPECT_EQ(button->Default(), c.isDefault);
  EXPECT_EQ(button->Cancel(), c.isCancel);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitBtnKind,
                         ::testing::Values(KindCase{"Ok", TBitBtnKind::bkOK, "OK", mrOk, true, false},
                                           KindCase{"Cancel", TBitBtnKind::bkCancel, "Cancel", mrCancel,
                                                    false, true}),
                         [](const auto& info) { return std::string(info.param.name); });


// The progress bar is an addition on top of the button: at rest nothing of
// it may show, and while shown it grows along the bottom edge only.
TEST(ButtonProgress, ShowsABottomBarAndLeavesNoTraceWhenCleared) {
  auto form = ShownForm();
  form->SetColor(clWindow);  // the main window's: white button faces
  auto* plain = new TButton(form.get());
  plain->SetBounds(10, 10, 150, 25);
  plain->SetCaption("Applause");
  auto* shown = new TButton(form.get());
  shown->SetBounds(10, 50, 150, 25);
  shown->SetCaption("Applause");
  QWidget* plainWidget = plain->Impl()->widget;
  QWidget* shownWidget = shown->Impl()->widget;
  const QImage before = plainWidget->grab().toImage();
  EXPECT_EQ(shown->Progress(), -1.0) << "no bar before any progress";

  shown->SetProgress(0.0);
  const QImage empty = shownWidget->grab().toImage();
  shown->SetProgress(0.5);
  const QImage half = shownWidget->grab().toImage();
  shown->SetProgress(2.0);
  EXPECT_EQ(shown->Progress(), 1.0) << "beyond the end is the end";
  shown->SetProgress(-1);
  EXPECT_EQ(shown->Progress(), -1.0);

  EXPECT_EQ(shownWidget->grab().toImage(), before) << "a cleared bar leaves the button as it was";
  EXPECT_EQ(empty, before) << "no progress yet draws nothing";
  ASSERT_EQ(half.size(), before.size());
  int changedRows = 0;
  int lowestChanged = -1;
  int highlighted = 0;
  const QRgb highlight = shownWidget->palette().color(QPalette::Highlight).rgb();
  for (int y = 0; y < half.height(); ++y) {
    bool changed = false;
    for (int x = 0; x < half.width(); ++x) {
      changed |= half.pixel(x, y) != before.pixel(x, y);
      highlighted += half.pixel(x, y) == highlight;
    }
    if (changed) {
      ++changedRows;
      lowestChanged = y;
    }
  }
  EXPECT_GT(changedRows, 0) << "half-way shows";
  EXPECT_GT(highlighted, half.width() / 4) << "in the highlight colour, plain against any face";
  EXPECT_LE(changedRows, half.height() / 4) << "a thin bar, not a fill";
  EXPECT_GE(lowestChanged, half.height() * 3 / 4) << "along the bottom edge";
}

struct AccessibleCase {
  const char* name;
  std::function<TControl*(TForm*)> make;
};

class Accessible : public ::testing::TestWithParam<AccessibleCase> {};

// What a screen reader gets, read through Qt's accessibility interface.
TEST_P(Accessible, NameDescriptionAndHintReachTheScreenReader) {
  auto form = ShownForm();
  TControl* control = GetParam().make(form.get());
  control->SetAccessibleName("Slot 3 edit");
  control->SetAccessibleDescription("Opens the slot editor");
  control->SetHint("Slot 3 edit");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control->Impl()->widget);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Slot 3 edit");
  EXPECT_EQ(a->text(QAccessible::Description).toStdString(), "Opens the slot editor");
  EXPECT_EQ(control->Impl()->widget->toolTip().toStdString(), "Slot 3 edit");
  EXPECT_EQ(control->AccessibleName(), "Slot 3 edit");
  EXPECT_EQ(control->Hint(), "Slot 3 edit");

  control->SetAccessibleName("Slot 3 loop, looping");
  EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Slot 3 loop, looping") << "kept current";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Accessible,
    ::testing::Values(
        AccessibleCase{"Button", [](TForm* f) -> TControl* { return new TButton(f); }},
        AccessibleCase{"CheckBox", [](TForm* f) -> TControl* { return new TCheckBox(f); }},
        AccessibleCase{"Edit", [](TForm* f) -> TControl* { return new TEdit(f); }},
        AccessibleCase{"ComboBox", [](TForm* f) -> TControl* { return new TComboBox(f); }},
        AccessibleCase{"SpinButton", [](TForm* f) -> TControl* { return new TSpinButton(f); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
