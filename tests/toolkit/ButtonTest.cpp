// Push buttons and glyph buttons: which clicks reach OnClick, the progress
// fill; and what every control kind tells a screen reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include <QAccessible>
#include <QImage>
#include <QWidget>
#include <functional>

#include "QtControlImpl.h"
#include "QtLook.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TSpinButton.h"
#include "ToolkitTesting.h"

namespace {

// The route a click takes: Program calls the button's own Click(), User goes through
// TUserInput::Click. Only on a disabled button do the two differ: one run for Program, none for
// User.
enum class Press { Program, User };

struct ClickCase {
  const char* name;
  bool enabled;
  Press press;
  // An exact count, so a handler that runs twice for one click fails just as one that does not
  // run.
  int expectedRuns;
};

class ButtonClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClick, RunsOnClickAsTheRulesSay) {
  const ClickCase& c = GetParam();
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetBounds(10, 10, 80, 25);
  button->SetCaption("Play");
  // A second button with a handler of its own, 15 pixels below the first (35 to 50). A click that
  // lands on the wrong control is counted under "other", which must stay at 0.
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
                         [](const auto& each) { return std::string(each.param.name); });

TEST(ButtonClick, SetsTheFormsModalResultBeforeTheHandlerRuns) {
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetModalResult(mrOk);
  // Starts at a value other than mrOk, so a handler that does not run at all fails the first check
  // below.
  int seen = -1;
  // Reads the form's result while Click() is still under way; a result stored only after the
  // handler would leave the old value in seen.
  button->OnClick = [&](TObject*) { seen = form->ModalResult(); };
  button->Click();
  EXPECT_EQ(seen, mrOk);
  EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST(ButtonClick, WithoutModalResultLeavesTheFormsAlone) {
  auto form = ShownForm();
  // Set beforehand, so a button without a result of its own that still wrote one to the form would
  // show up as a change from 7.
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
  // The only setter called on the button, so the caption, the modal result and both role flags
  // checked below must all come from the kind.
  button->SetKind(c.kind);
  EXPECT_EQ(button->Kind(), c.kind);
  EXPECT_EQ(button->Caption(), c.caption);
  EXPECT_EQ(button->ModalResult(), c.modalResult);
  EXPECT_EQ(button->Default(), c.isDefault);
  EXPECT_EQ(button->Cancel(), c.isCancel);
}

// The two kinds have opposite flags: OK is default and not cancel, Cancel is cancel and not
// default. Swapped roles therefore fail in both cases.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BitBtnKind,
    ::testing::Values(KindCase{"Ok", TBitBtnKind::bkOK, "OK", mrOk, true, false},
                      KindCase{"Cancel", TBitBtnKind::bkCancel, "Cancel", mrCancel, false, true}),
    [](const auto& each) { return std::string(each.param.name); });

// Progress is an addition on top of the button: at rest nothing of it may
// show; while shown, a light fill in the highlight colour grows from the left
// behind the caption, which keeps its contrast, and the progress text stands
// at the right.
TEST(ButtonProgress, FillsBehindTheCaptionAndLeavesNoTraceWhenCleared) {
  auto form = ShownForm();
  form->SetColor(clWindow);  // the main window's: white button faces
  // Same size and caption as the button under test, differing only in place, so the pictures of
  // the two can be compared pixel by pixel. This one never gets any progress.
  auto* plain = new TButton(form.get());
  plain->SetBounds(10, 10, 150, 25);
  plain->SetCaption("Applause");
  auto* shown = new TButton(form.get());
  shown->SetBounds(10, 50, 150, 25);
  shown->SetCaption("Applause");
  QWidget* plainWidget = plain->Impl()->widget;
  QWidget* shownWidget = shown->Impl()->widget;
  const QImage before = plainWidget->grab().toImage();
  EXPECT_EQ(shown->Progress(), -1.0) << "no fill before any progress";

  // Half of 150 pixels puts the fill's end near x = 75. The left quarter read below lies well
  // inside the fill and the right quarter, from x = 112, well outside it.
  shown->SetProgress(0.5);
  shown->SetProgressText("0:01.4");
  // RGB32 makes each pixel opaque, which the comparison with fill.rgb() further down relies on.
  // The picture is a copy, so the progress changes that follow do not touch it.
  const QImage half = shownWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown->SetProgress(2.0);
  EXPECT_EQ(shown->Progress(), 1.0) << "beyond the end is the end";
  // Only the progress is cleared; the text "0:01.4" is still set. The picture must equal the plain
  // button's all the same, so the text may not be drawn without progress either.
  shown->SetProgress(-1);
  EXPECT_EQ(shown->Progress(), -1.0);
  EXPECT_EQ(shownWidget->grab().toImage(), before) << "a cleared fill leaves the button as it was";

  // The fill: the commonest colour of the left quarter's middle row, a light
  // shade of the highlight, absent from the right quarter.
  const int mid = half.height() / 2;
  const QColor highlight = shownWidget->palette().color(QPalette::Highlight);
  std::map<QRgb, int> left;
  // Tallies the colours along row 3, near the top edge, starting at x = 4 to keep off the left
  // border. At a width of 150 that is x = 4 to 36.
  for (int x = 4; x < half.width() / 4; ++x) ++left[half.pixel(x, 3)];
  const QColor fill =
      QColor::fromRgb(std::max_element(left.begin(), left.end(), [](auto& a, auto& b) {
                        // Compares the counts, not the colours that are the map's keys. The map
                        // must not be empty, since the result is dereferenced at once; that needs
                        // a picture at least 20 pixels wide.
                        return a.second < b.second;
                      })->first);
  EXPECT_NEAR(fill.hsvHue(), highlight.hsvHue(), 8) << "in the highlight colour";
  EXPECT_GT(fill.value(), highlight.value()) << "lighter than the highlight";
  int fillRight = 0;
  // Counts exact matches with the fill colour on the same row 3, leaving out the last 4 columns as
  // border. A single match means the fill reached too far.
  for (int x = half.width() * 3 / 4; x < half.width() - 4; ++x)
    fillRight += half.pixel(x, 3) == fill.rgb();
  EXPECT_EQ(fillRight, 0) << "half-way fills half";

  // The caption, now at the left over the fill: its darkest pixel against
  // the fill, as measured.
  QColor darkest = fill;
  // The scan keeps 3 rows and 4 columns off the edges and ends 4 pixels short of the middle, so it
  // stays over the filled half. If nothing darker than the fill is found, darkest remains the fill
  // itself and the contrast check fails.
  for (int y = 3; y < half.height() - 3; ++y)
    for (int x = 4; x < half.width() / 2 - 4; ++x)
      if (qGray(half.pixel(x, y)) < qGray(darkest.rgb()))
        darkest = QColor::fromRgb(half.pixel(x, y));
  const double contrast = tk::ContrastRatio(darkest, fill);
  std::printf("caption on the progress fill: %.1f : 1 (fill %s, caption %s)\n", contrast,
              fill.name().toStdString().c_str(), darkest.name().toStdString().c_str());
  EXPECT_GE(contrast, 4.5);
  // The progress text: drawn in the right quarter, on the plain face.
  int textPixels = 0;
  // Reads the middle row, where the text crosses it. The face there is light, so a pixel with a
  // grey value below 128 of 255 counts as part of the text.
  for (int x = half.width() * 3 / 4; x < half.width() - 3; ++x)
    textPixels += qGray(half.pixel(x, mid)) < 128;
  EXPECT_GT(textPixels, 0) << "the time left at the right";
}

struct AccessibleCase {
  const char* name;
  // Hands the new control back as a TControl, so one test body serves every kind and uses only
  // what the base class offers.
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
  // Qt keeps ownership of the interface it returns, so the test must not delete it.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control->Impl()->widget);
  // Stops the test here on null, because the lines below dereference the pointer.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Slot 3 edit");
  EXPECT_EQ(a->text(QAccessible::Description).toStdString(), "Opens the slot editor");
  EXPECT_EQ(control->Impl()->widget->toolTip().toStdString(), "Slot 3 edit");
  EXPECT_EQ(control->AccessibleName(), "Slot 3 edit");
  EXPECT_EQ(control->Hint(), "Slot 3 edit");

  // The interface fetched earlier is asked again without a new query: a changed name has to reach
  // a screen reader that already holds the control.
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
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
