// The display controls: double-clicks on panels and labels, radio groups
// and images.
#include <gtest/gtest.h>

#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

#include "QtControlImpl.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TRadioGroup.h"
#include "ToolkitTesting.h"

namespace {

struct DblClickCase {
  const char* name;
  // Takes the base class, because the same action is carried out on a panel and on a label.
  std::function<void(TControl*)> act;
  int expected;
};

class PanelAndLabelDoubleClick : public ::testing::TestWithParam<DblClickCase> {};

TEST_P(PanelAndLabelDoubleClick, RunsOnDblClickForADoubleClickOnly) {
  auto form = ShownForm(340, 60);
  auto* panel = new TPanel(form.get());
  panel->SetBounds(8, 16, 321, 17);
  panel->SetCaption("/tmp/take1.wav");
  auto* label = new TLabel(form.get());
  // Switched off before the bounds are set, so the label keeps the size given and does not fit
  // itself to its caption.
  label->SetAutoSize(false);
  // The label covers y = 0 to 15 and the panel starts at 16. They touch but do not overlap, so
  // each click has just one possible target.
  label->SetBounds(48, 0, 255, 16);
  label->SetCaption("Wave File Path (DoubleClick to change)");
  RunLog log;
  panel->OnDblClick = log.Note("panel");
  label->OnDblClick = log.Note("label");

  // Both controls get the action before anything is counted. A double-click that also reached the
  // other control would raise that one's count to 2.
  GetParam().act(panel);
  GetParam().act(label);

  EXPECT_EQ(log.Count("panel"), GetParam().expected);
  EXPECT_EQ(log.Count("label"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, PanelAndLabelDoubleClick,
    ::testing::Values(DblClickCase{"Double", [](TControl* c) { TUserInput::DoubleClick(c); }, 1},
                      DblClickCase{"Single", [](TControl* c) { TUserInput::Click(c); }, 0}),
    [](const auto& each) { return std::string(each.param.name); });

const std::vector<std::string> kRates{"11 kHz", "22 kHz", "44 kHz"};

struct RadioCase {
  const char* name;
  std::function<void(TRadioGroup*)> act;
  int expectedIndex;
};

class RadioGroupChoice : public ::testing::TestWithParam<RadioCase> {};

TEST_P(RadioGroupChoice, HoldsExactlyTheChosenItem) {
  auto form = ShownForm();
  auto* group = new TRadioGroup(form.get());
  group->SetBounds(8, 8, 113, 89);
  group->SetCaption("Playback Rate");
  group->SetItems(kRates);
  // Item 0 is chosen first, so each case has to move the choice away from it, and -1 has to clear
  // a choice that exists.
  group->SetItemIndex(0);
  GetParam().act(group);
  EXPECT_EQ(group->ItemIndex(), GetParam().expectedIndex);
  int checked = 0;
  // Counts the checked Qt buttons themselves, since ItemIndex() alone would not show a second
  // button left on. Each isChecked() adds 0 or 1.
  for (auto* b : group->Impl()->widget->findChildren<QRadioButton*>()) checked += b->isChecked();
  // A negative index means no choice, so no button may be checked; otherwise exactly one.
  EXPECT_EQ(checked, GetParam().expectedIndex < 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RadioGroupChoice,
    ::testing::Values(RadioCase{"FromCode", [](TRadioGroup* g) { g->SetItemIndex(2); }, 2},
                      RadioCase{"NoneFromCode", [](TRadioGroup* g) { g->SetItemIndex(-1); }, -1},
                      RadioCase{"UserClick",
                                [](TRadioGroup* g) {
                                  auto buttons = g->Impl()->widget->findChildren<QRadioButton*>();
                                  // Clicks the Qt button directly, past the group's own methods,
                                  // so the group has to learn the new index from its button.
                                  buttons[1]->click();
                                },
                                1},
                      // Refilling the list keeps the choice where it still exists.
                      RadioCase{"Refilled",
                                [](TRadioGroup* g) {
                                  g->SetItemIndex(1);
                                  // The choice is kept by position, not by text: index 1 was "22
                                  // kHz" and is "b" afterwards.
                                  g->SetItems({"a", "b", "c", "d"});
                                },
                                1}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(RadioGroupLayout, ItemsRunDownTheColumnsInOrder) {
  auto form = ShownForm();
  auto* group = new TRadioGroup(form.get());
  group->SetBounds(8, 8, 200, 89);
  // Three items in two columns make two rows: "a" and "b" fill the first column, and "c" starts
  // the second, level with "a".
  group->SetColumns(2);
  group->SetItems({"a", "b", "c"});
  TUserInput::Wait(1);
  auto buttons = group->Impl()->widget->findChildren<QRadioButton*>();
  // Stops the test if the number is wrong, as the lines below index the list up to 2.
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_EQ(buttons[0]->x(), buttons[1]->x());
  EXPECT_LT(buttons[0]->y(), buttons[1]->y());
  EXPECT_GT(buttons[2]->x(), buttons[0]->x());
  EXPECT_EQ(buttons[2]->y(), buttons[0]->y());
}

// A caption too long for its panel shows its end and is whole in the
// tooltip; the panel as the slot editor lays out its path.
struct PanelTextCase {
  const char* name;
  std::string caption;
  const char* shows;  // a panel captioned with this looks the same; null: the caption itself
  bool tooltip;
  // When true, shows is not needed: the test looks for the matching end itself. The default lets
  // the other cases leave it out.
  bool someEnd = false;  // shows "…" and some end of the caption, cut anywhere
};
// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of
// PanelTextCase. Failures then print the case's name and not the bytes of the struct.
void PrintTo(const PanelTextCase& c, std::ostream* os) { *os << c.name; }

class PanelText : public ::testing::TestWithParam<PanelTextCase> {};

// Builds the tested panel and the one it is compared with, so both have the same bounds and font
// and only the caption can make their pictures differ. The form passed in becomes the owner.
TPanel* PathPanel(TForm* form, const std::string& caption) {
  auto* panel = new TPanel(form);
  panel->SetBounds(8, 16, 321, 17);
  panel->SetFont(TFont{"Arial", 11, true, clWindowText});
  panel->SetCaption(caption);
  return panel;
}

// Renders the widget itself, not the screen, so two panels lying on top of each other can still be
// pictured separately.
QImage Picture(TControl* c) { return c->Impl()->widget->grab().toImage(); }

TEST_P(PanelText, ShowsTheEndOfALongCaption) {
  const PanelTextCase& c = GetParam();
  auto form = ShownForm(340, 80);
  TPanel* panel = PathPanel(form.get(), c.caption);
  TPanel* expected = PathPanel(form.get(), c.shows ? c.shows : c.caption);
  TUserInput::Wait(1);
  if (c.someEnd) {
    // Some "…" + end of the caption looks the same as the panel.
    bool found = false;
    // k is the length of the end being tried, from one character up to all but the first, and the
    // loop stops at the first match. For the caption ending in ".wav", k = 4 tries "….wav" and k =
    // 5 "…b.wav". It counts bytes, which is right for the plain ASCII captions used here.
    for (size_t k = 1; k < c.caption.size() && !found; ++k) {
      expected->SetCaption("\u2026" + c.caption.substr(c.caption.size() - k));
      found = Picture(panel) == Picture(expected);
    }
    EXPECT_TRUE(found) << "the panel shows no end of the caption";
  } else {
    EXPECT_EQ(Picture(panel), Picture(expected));
  }
  // The tooltip carries the whole caption only when the panel cannot show it; a caption that fits,
  // or an empty one, must leave it empty.
  EXPECT_EQ(panel->Impl()->widget->toolTip().toStdString(), c.tooltip ? c.caption : "");
  EXPECT_EQ(panel->Caption(), c.caption) << "the caption itself stays whole";
}

// In the folder case the cut falls at a slash: the 200-letter folder goes and "/sounds/DING.WAV"
// stays whole. The long file name has no slash within the part that fits, so its cut may fall at
// any letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelText,
    ::testing::Values(PanelTextCase{"ShortPathWhole", "/sounds/DING.WAV", nullptr, false},
                      PanelTextCase{"Empty", "", nullptr, false},
                      PanelTextCase{"LongPathFromAFolder",
                                    "/" + std::string(200, 'a') + "/sounds/DING.WAV",
                                    "\u2026/sounds/DING.WAV", true},
                      PanelTextCase{"LongNameCutAnywhere", "/x/" + std::string(200, 'b') + ".wav",
                                    nullptr, true, true}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(ImagePicture, LoadsAPngAndRefusesWhatIsNotOne) {
  QTemporaryDir dir;
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString png = dir.filePath("icon.png");
  // Without the file the load below would fail for a reason that has nothing to do with TImage, so
  // the test ends here if saving fails.
  ASSERT_TRUE(picture.save(png));
  auto form = ShownForm();
  auto* image = new TImage(form.get());
  image->SetBounds(8, 8, 33, 32);
  EXPECT_TRUE(image->LoadPicture(png.toStdString()));
  // The picture is one solid red, and (5, 5) lies well inside it, so a border or a small offset
  // does not disturb the check.
  EXPECT_EQ(image->Impl()->widget->grab().toImage().pixelColor(5, 5), QColor(Qt::red));
  // No file of this name was written to the fresh directory; the load has to report that by
  // returning false.
  EXPECT_FALSE(image->LoadPicture(dir.filePath("missing.png").toStdString()));
}

}  // namespace
