// Editable combo boxes: OnChange after typing and after a pick, never when
// code sets the text.
#include <gtest/gtest.h>

#include <functional>

#include "TComboBox.h"
#include "ToolkitTesting.h"

namespace {

// PickItem takes an index from 0, so index 3 is "4" and index 8, the last, is "--".
const std::vector<std::string> kItems{"1", "2", "3", "4", "5", "6", "7", "8", "--"};

struct ComboCase {
  const char* name;
  // The most characters typing may bring the text to; 0 sets no limit, as the NoLimit case shows.
  int maxLength;
  std::function<void(TComboBox*)> act;
  std::vector<std::string> expectedSeen;  // Text() at each OnChange
  const char* expectedText;
};

class ComboChange : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboChange, RunsOnChangeForTheUsersChangesOnly) {
  const ComboCase& c = GetParam();
  auto form = ShownForm();
  auto* combo = new TComboBox(form.get());
  combo->SetBounds(112, 16, 41, 24);
  combo->SetItems(kItems);
  // Every case starts from "--", with no handler attached yet. The typing cases therefore have two
  // characters to clear first.
  combo->SetText("--");
  combo->SetMaxLength(c.maxLength);
  std::vector<std::string> seen;
  combo->OnChange = [&](TObject* sender) {
    seen.push_back(static_cast<TComboBox*>(sender)->Text());
  };

  c.act(combo);

  EXPECT_EQ(seen, c.expectedSeen);
  EXPECT_EQ(combo->Text(), c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComboChange,
    ::testing::Values(
        ComboCase{"CodeSetsText", 2, [](TComboBox* b) { b->SetText("4"); }, {}, "4"},
        ComboCase{"CodeSetsItemText", 2, [](TComboBox* b) { b->SetText("--"); }, {}, "--"},
        ComboCase{"CodeRefillsList",
                  2,
                  [](TComboBox* b) {
                    // The new list no longer holds "--", yet the text must stay as it was: the box
                    // is editable, and its text does not depend on the items.
                    b->SetItems({"a", "b"});
                  },
                  {},
                  "--"},
        // The picked text is in the box before the handler runs.
        ComboCase{"PickItem", 2, [](TComboBox* b) { TUserInput::PickItem(b, 3); }, {"4"}, "4"},
        ComboCase{
            "PickLastItem", 2, [](TComboBox* b) { TUserInput::PickItem(b, 8); }, {"--"}, "--"},
        ComboCase{"Typing",
                  2,
                  [](TComboBox* b) {
                    // Clearing "--" is one change, not one for each character, which gives the ""
                    // that opens the expected list.
                    TUserInput::ClearText(b);
                    TUserInput::Type(b, "7");
                  },
                  {"", "7"},
                  "7"},
        ComboCase{"TypingStopsAtLimit",
                  2,
                  [](TComboBox* b) {
                    TUserInput::ClearText(b);
                    // At a limit of 2 the "3" is refused: the text stays "12" and OnChange does
                    // not run, so no fourth entry appears.
                    TUserInput::Type(b, "123");
                  },
                  {"", "1", "12"},
                  "12"},
        ComboCase{"NoLimit",
                  0,
                  [](TComboBox* b) {
                    TUserInput::ClearText(b);
                    TUserInput::Type(b, "123");
                  },
                  {"", "1", "12", "123"},
                  "123"},
        ComboCase{"CodeAfterTyping",
                  2,
                  [](TComboBox* b) {
                    // The backspace is the user's change and leaves "-", the single entry
                    // expected. The text set after it comes from code and adds none.
                    TUserInput::Type(b, "\b");
                    b->SetText("5");
                  },
                  {"-"},
                  "5"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(ComboChange, PickingTheShownItemAgainStillCounts) {
  auto form = ShownForm();
  auto* combo = new TComboBox(form.get());
  combo->SetItems(kItems);
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  TUserInput::PickItem(combo, 2);
  // The text is "3" already and does not change, but the pick itself counts, so the handler must
  // not depend on a difference in the text.
  TUserInput::PickItem(combo, 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(combo->Text(), "3");
}

TEST(ComboChange, AHandlerSettingTheTextDoesNotRunItAgain) {
  auto form = ShownForm();
  auto* combo = new TComboBox(form.get());
  combo->SetItems(kItems);
  combo->SetText("--");
  int changes = 0;
  // Clearing runs it once and the "--" is put back; typing "x" runs it a second time and the "--"
  // is put back again. If SetText ran OnChange, the handler would call itself and the count would
  // pass 2.
  combo->OnChange = [&](TObject*) {
    ++changes;
    combo->SetText("--");  // a text that fails its check is set back
  };
  TUserInput::ClearText(combo);
  TUserInput::Type(combo, "x");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(combo->Text(), "--");
}

}  // namespace
