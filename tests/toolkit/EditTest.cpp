// Edit boxes: OnChange on every change of the text, typed or from code.
#include <gtest/gtest.h>

#include <functional>

#include "TEdit.h"
#include "ToolkitTesting.h"

namespace {

// Puts the caret at the end of the text with the End key.
void End(TEdit* edit) {
  edit->SetFocus();
  TUserInput::PressKey(edit->OwnerForm(), 35);
}

struct EditCase {
  const char* name;
  const char* initial;
  int maxLength;
  std::function<void(TEdit*)> act;
  int expectedChanges;
  const char* expectedText;
};

class EditChange : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditChange, RunsOnChangeForEachChange) {
  const EditCase& c = GetParam();
  auto form = ShownForm();
  auto* edit = new TEdit(form.get());
  edit->SetBounds(72, 40, 129, 25);
  edit->SetAutoSelect(false);
  edit->SetText(c.initial);
  edit->SetMaxLength(c.maxLength);
  std::vector<std::string> seen;
  edit->OnChange = [&](TObject* sender) { seen.push_back(static_cast<TEdit*>(sender)->Text()); };

  c.act(edit);

  EXPECT_EQ(static_cast<int>(seen.size()), c.expectedChanges);
  EXPECT_EQ(edit->Text(), c.expectedText);
  // The handler always sees the text that caused it.
  if (!seen.empty()) {
    EXPECT_EQ(seen.back(), c.expectedText);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditChange,
    ::testing::Values(
        EditCase{"CodeSetsNewText", "", 0, [](TEdit* e) { e->SetText("abc"); }, 1, "abc"},
        EditCase{"CodeSetsSameText", "abc", 0, [](TEdit* e) { e->SetText("abc"); }, 0, "abc"},
        EditCase{"CodeEmpties", "abc", 0, [](TEdit* e) { e->SetText(""); }, 1, ""},
        EditCase{"Typing", "", 0, [](TEdit* e) { TUserInput::Type(e, "ab1"); }, 3, "ab1"},
        EditCase{"Backspace", "abc", 0,
                 [](TEdit* e) {
                   End(e);
                   TUserInput::Type(e, "\b");
                 },
                 1, "ab"},
        // A text from code leaves the caret at its start.
        EditCase{"TypingAfterCode", "abc", 0, [](TEdit* e) { TUserInput::Type(e, "x"); }, 1,
                 "xabc"},
        EditCase{"BackspaceAfterCode", "abc", 0, [](TEdit* e) { TUserInput::Type(e, "\b"); }, 0,
                 "abc"},
        EditCase{"ClearAll", "abc", 0, [](TEdit* e) { TUserInput::ClearText(e); }, 1, ""},
        EditCase{"ClearEmpty", "", 0, [](TEdit* e) { TUserInput::ClearText(e); }, 0, ""},
        // The limit stops typing at the limit: refused keys change nothing.
        EditCase{"TypingStopsAtLimit", "", 4, [](TEdit* e) { TUserInput::Type(e, "123456"); }, 4,
                 "1234"},
        // ... but code may set a longer text, and typing can shorten it.
        EditCase{"CodeIgnoresLimit", "", 4, [](TEdit* e) { e->SetText("abcdef"); }, 1, "abcdef"},
        EditCase{"ShorteningOverLimit", "abcdef", 4,
                 [](TEdit* e) {
                   End(e);
                   TUserInput::Type(e, "\b");
                 },
                 1, "abcde"},
        EditCase{"LengtheningOverLimit", "abcdef", 4,
                 [](TEdit* e) {
                   End(e);
                   TUserInput::Type(e, "x");
                 },
                 0, "abcdef"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(EditChange, AHandlerThatRefillsTheBoxRunsNested) {
  auto form = ShownForm();
  auto* edit = new TEdit(form.get());
  edit->SetText("abc");
  std::vector<std::string> seen;
  edit->OnChange = [&](TObject*) {
    seen.push_back(edit->Text());
    if (edit->Text().empty()) edit->SetText("            ");
  };

  TUserInput::ClearText(edit);

  // The emptying run, and inside it the refill's run.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "            "}));
  EXPECT_EQ(edit->Text(), "            ");
}

struct SelectCase {
  const char* name;
  bool autoSelect;
  const char* expected;
};

class EditAutoSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(EditAutoSelect, DecidesWhetherTypingReplacesTheText) {
  auto form = ShownForm();
  auto* other = new TEdit(form.get());
  other->SetBounds(8, 8, 100, 24);
  auto* edit = new TEdit(form.get());
  edit->SetBounds(8, 40, 100, 24);
  edit->SetText("abc");
  edit->SetAutoSelect(GetParam().autoSelect);
  other->SetFocus();
  TUserInput::PressKey(form.get(), VK_TAB);  // the focus arrives by Tab
  ASSERT_TRUE(edit->Focused());
  TUserInput::Type(edit, "x");
  EXPECT_EQ(edit->Text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, EditAutoSelect,
                         ::testing::Values(SelectCase{"On", true, "x"},
                                           SelectCase{"Off", false, "xabc"}),
                         [](const auto& each) { return std::string(each.param.name); });

// A handler that cuts the text back to 4 characters: the cut keeps the
// caret where the typing is, whatever the program had set before.
struct CutCase {
  const char* name;
  const char* initial;  // set from code before the typing
  bool endFirst;        // the End key before typing
  const char* typed;
  const char* expected;
};

class EditCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(EditCut, KeepsTheCaretWhereTheTypingIs) {
  const CutCase& c = GetParam();
  auto form = ShownForm();
  auto* edit = new TEdit(form.get());
  edit->SetAutoSelect(false);
  edit->SetText(c.initial);
  edit->OnChange = [&](TObject*) {
    if (edit->Text().size() > 4) edit->SetText(edit->Text().substr(0, 4));
  };
  if (c.endFirst) End(edit);
  TUserInput::Type(edit, c.typed);
  EXPECT_EQ(edit->Text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditCut,
                         ::testing::Values(CutCase{"IntoEmpty", "", false, "abcdefg", "abcd"},
                                           CutCase{"IntoABlankMark", "    ", false, "ab", "ab  "},
                                           CutCase{"PastTheMark", "    ", false, "abcdef", "abcd"},
                                           CutCase{"InFrontOfAText", "wxyz", false, "ab", "abwx"},
                                           CutCase{"AtTheEndOfAFullText", "wxyz", true, "ab",
                                                   "wxyz"}),
                         [](const auto& each) { return std::string(each.param.name); });

// A text the program sets after the operator has typed puts the caret at
// its start again, so the next typing goes in front of it.
TEST(EditCaret, GoesToTheStartWhenTheProgramSetsTheText) {
  auto form = ShownForm();
  auto* edit = new TEdit(form.get());
  edit->SetAutoSelect(false);
  TUserInput::Type(edit, "ab");
  edit->SetText("wxyz");
  TUserInput::Type(edit, "c");
  EXPECT_EQ(edit->Text(), "cwxyz");
}

TEST(EditChange, ReadOnlyBoxTakesNoTypingButCodeStillChangesIt) {
  auto form = ShownForm();
  auto* edit = new TEdit(form.get());
  edit->SetText("00.1");
  edit->SetReadOnly(true);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  TUserInput::Type(edit, "9");
  EXPECT_EQ(edit->Text(), "00.1");
  EXPECT_EQ(changes, 0);
  edit->SetText("00.2");
  EXPECT_EQ(changes, 1);
}

}  // namespace
