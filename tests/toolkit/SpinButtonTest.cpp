// Spin buttons: two arrows, each with its own click, repeating while held.
#include <gtest/gtest.h>

#include <QToolButton>
#include <QWidget>

#include "QtControlImpl.h"
#include "TSpinButton.h"
#include "ToolkitTesting.h"

namespace {

// Checks a spin button's two arrows: which event each one runs, how holding repeats it, and how
// the arrows share the control's area. The fixture notes each event in a log, and the tests count
// the entries after program clicks or timed holds.
struct SpinFixture : ::testing::Test {
  SpinFixture() : form(ShownForm()), spin(new TSpinButton(form.get())) {
    spin->SetBounds(160, 16, 17, 25);
    spin->OnUpClick = log.Note("up");
    spin->OnDownClick = log.Note("down");
  }
  // Declared before spin because members are initialised in declaration order and spin is built
  // from form.get().
  std::unique_ptr<TForm> form;
  TSpinButton* spin;
  RunLog log;
};

struct SpinCase {
  const char* name;
  bool enabled;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  void (*act)(TSpinButton*);
  int up;
  int down;
};

// SpinFixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SpinClick : public SpinFixture, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinClick, EachArrowRunsItsOwnEvent) {
  const SpinCase& c = GetParam();
  // Disabling stops the user's hold but not ClickUp called by the program: the table expects 0 and
  // 1.
  spin->SetEnabled(c.enabled);
  c.act(spin);
  EXPECT_EQ(log.Count("up"), c.up);
  EXPECT_EQ(log.Count("down"), c.down);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpinClick,
    ::testing::Values(
        SpinCase{"ProgramUp", true, [](TSpinButton* s) { s->ClickUp(); }, 1, 0},
        SpinCase{"ProgramDown", true, [](TSpinButton* s) { s->ClickDown(); }, 0, 1},
        SpinCase{"ProgramUpDisabled", false, [](TSpinButton* s) { s->ClickUp(); }, 1, 0},
        // A short press is one click, at the release.
        SpinCase{"UserUp", true, [](TSpinButton* s) { TUserInput::HoldSpin(s, true, 50); }, 1, 0},
        SpinCase{"UserDown", true, [](TSpinButton* s) { TUserInput::HoldSpin(s, false, 50); }, 0,
                 1},
        // Just under the repeat delay: still one.
        SpinCase{"HeldUnderDelay", true, [](TSpinButton* s) { TUserInput::HoldSpin(s, true, 330); },
                 1, 0},
        SpinCase{"UserUpDisabled", false, [](TSpinButton* s) { TUserInput::HoldSpin(s, true, 50); },
                 0, 0}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(SpinFixture, HoldingRepeatsAfter400msThenEvery100ms) {
  // Repeats at 400, 500, 600 and 700 ms, then the click of the release.
  TUserInput::HoldSpin(spin, false, 750);
  // Four repeats and the release make 5; the lower bound leaves room for one tick lost to timer
  // delay.
  EXPECT_GE(log.Count("down"), 4);
  EXPECT_LE(log.Count("down"), 5);
  EXPECT_EQ(log.Count("up"), 0);
}

TEST_F(SpinFixture, TheUpArrowIsOnTopOfTheDownArrow) {
  QWidget* w = spin->Impl()->widget;
  auto arrows = w->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  // Picks the arrows by type, so the order of findChildren does not matter.
  QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
  QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
  EXPECT_EQ(up->arrowType(), Qt::UpArrow);
  EXPECT_EQ(down->arrowType(), Qt::DownArrow);
  EXPECT_EQ(up->geometry().top(), 0);
  // QRect's bottom() is top + height - 1, hence the + 1: an upper arrow 12 high ends at 11 and the
  // lower one must start at 12, with no gap or overlap.
  EXPECT_EQ(up->geometry().bottom() + 1, down->geometry().top());
  EXPECT_EQ(down->geometry().bottom() + 1, w->height());
  EXPECT_EQ(up->width(), w->width());
}

}  // namespace
