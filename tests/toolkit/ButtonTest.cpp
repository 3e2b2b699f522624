// Push buttons and glyph buttons: which clicks reach OnClick.
#include <gtest/gtest.h>

#include "TBitBtn.h"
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

}  // namespace
