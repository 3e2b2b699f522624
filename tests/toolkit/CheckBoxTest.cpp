// Check boxes: what runs OnClick, and the background colour as state.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <functional>

#include "QtControlImpl.h"
#include "TCheckBox.h"
#include "ToolkitTesting.h"

namespace {

// One row of the table: the state before, the action, and what must follow. The action gets only
// the box, so code and user input run through the same test body.
struct ToggleCase {
  const char* name;
  bool initially;
  bool enabled;
  std::function<void(TCheckBox*)> act;
  int expectedClicks;
  bool expectedChecked;
};

class CheckBoxToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(CheckBoxToggle, RunsOnClickOnlyForARealChange) {
  const ToggleCase& c = GetParam();
  auto form = ShownForm();
  auto* box = new TCheckBox(form.get());
  box->SetBounds(8, 16, 33, 25);
  box->SetCaption("1:");
  // Done before OnClick is attached, so bringing the box to its starting state cannot add to the
  // count.
  box->SetChecked(c.initially);  // no handler yet
  box->SetEnabled(c.enabled);
  int clicks = 0;
  // Starts as the opposite of the expected state. Where true is expected it begins as false, so
  // the last check passes only if the handler itself read the new state.
  bool checkedInHandler = !c.expectedChecked;
  // The cast holds because the box is the sender of its own event; the handler reads the state
  // through the sender, as a handler shared by several boxes would.
  box->OnClick = [&](TObject* sender) {
    ++clicks;
    checkedInHandler = static_cast<TCheckBox*>(sender)->Checked();
  };

  c.act(box);

  EXPECT_EQ(clicks, c.expectedClicks);
  EXPECT_EQ(box->Checked(), c.expectedChecked);
  // The handler sees the new state already.
  if (c.expectedClicks > 0) {
    EXPECT_EQ(checkedInHandler, c.expectedChecked);
  }
}

// SetChecked from code counts as a click when it changes the state: false to true gives 1 run,
// true to true gives 0. A user's click always toggles an enabled box, so it runs the handler in
// both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckBoxToggle,
    ::testing::Values(
        ToggleCase{"CodeChecks", false, true, [](TCheckBox* b) { b->SetChecked(true); }, 1, true},
        ToggleCase{"CodeUnchecks", true, true, [](TCheckBox* b) { b->SetChecked(false); }, 1,
                   false},
        ToggleCase{"CodeSameTrue", true, true, [](TCheckBox* b) { b->SetChecked(true); }, 0, true},
        ToggleCase{"CodeSameFalse", false, true, [](TCheckBox* b) { b->SetChecked(false); }, 0,
                   false},
        // Code reaches a disabled box as well.
        ToggleCase{"CodeOnDisabled", false, false, [](TCheckBox* b) { b->SetChecked(true); }, 1,
                   true},
        ToggleCase{"UserClick", false, true, [](TCheckBox* b) { TUserInput::Click(b); }, 1, true},
        ToggleCase{"UserClickUnchecks", true, true, [](TCheckBox* b) { TUserInput::Click(b); }, 1,
                   false},
        ToggleCase{"UserSpaceKey", false, true,
                   [](TCheckBox* b) {
                     // The key press is sent to the form, not to the box, so the box must hold the
                     // focus first or the space would not reach it.
                     b->SetFocus();
                     TUserInput::PressKey(b->OwnerForm(), VK_SPACE);
                   },
                   1, true},
        ToggleCase{"UserClickOnDisabled", false, false, [](TCheckBox* b) { TUserInput::Click(b); },
                   0, false},
        ToggleCase{"ColourChange", false, true, [](TCheckBox* b) { b->SetColor(clGreen); }, 0,
                   false}),
    [](const auto& each) { return std::string(each.param.name); });

// The colour of the box's background where neither indicator nor caption
// is drawn: its right edge, half-way down.
QColor Background(TCheckBox* box) {
  QWidget* w = box->Impl()->widget;
  const QImage image = w->grab().toImage();
  // For a picture of 33 by 25 pixels this reads x = 31, y = 12: one column in from the last, clear
  // of the short caption.
  return image.pixelColor(image.width() - 2, image.height() / 2);
}

struct ColourCase {
  const char* name;
  TColor color;
};

class CheckBoxColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CheckBoxColour, IsReadBackAndPaintedAsTheBackground) {
  auto form = ShownForm();
  auto* box = new TCheckBox(form.get());
  box->SetBounds(8, 16, 33, 25);
  box->SetCaption("1:");
  box->SetColor(GetParam().color);
  // Two separate checks: the property must return the very value that was set, and the painted
  // pixel must show it. A colour that is stored but not drawn passes only the first.
  EXPECT_EQ(box->Color(), GetParam().color);
  EXPECT_EQ(Background(box), tk::ToQColor(GetParam().color));
}

INSTANTIATE_TEST_SUITE_P(Colours, CheckBoxColour,
                         ::testing::Values(ColourCase{"BtnFace", clBtnFace},
                                           ColourCase{"Green", clGreen}, ColourCase{"Red", clRed}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(CheckBoxColour, TheThreeLoopStatesLookDifferent) {
  auto form = ShownForm();
  auto* box = new TCheckBox(form.get());
  box->SetBounds(8, 16, 33, 25);
  std::vector<QColor> seen;
  // One box goes through all the colours, so a background that is not repainted after SetColor
  // shows up as two equal entries. The order fixes the indexes below: 0 is the button face, 1
  // green, 2 red.
  for (TColor c : {clBtnFace, clGreen, clRed}) {
    box->SetColor(c);
    seen.push_back(Background(box));
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[0], seen[2]);
  EXPECT_NE(seen[1], seen[2]);
  // Compared with literal values, not with tk::ToQColor, so an error in that conversion cannot
  // cancel itself out on both sides.
  EXPECT_EQ(seen[1], QColor(0, 0x80, 0));
  EXPECT_EQ(seen[2], QColor(0xFF, 0, 0));
}

struct MappingCase {
  const char* name;
  TColor color;
  QColor expected;
};

class ColourMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ColourMapping, PlainColoursAreBlueGreenRedBytes) {
  EXPECT_EQ(tk::ToQColor(GetParam().color), GetParam().expected);
}

// The lowest byte is red and the third is blue: 0x00123456 gives red 0x56, green 0x34 and blue
// 0x12. Its three bytes all differ, so any swap of channels changes the result.
INSTANTIATE_TEST_SUITE_P(Colours, ColourMapping,
                         ::testing::Values(MappingCase{"Green", clGreen, QColor(0, 0x80, 0)},
                                           MappingCase{"Red", clRed, QColor(0xFF, 0, 0)},
                                           MappingCase{"Navy", clNavy, QColor(0, 0, 0x80)},
                                           MappingCase{"Mixed", 0x00123456,
                                                       QColor(0x56, 0x34, 0x12)}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
