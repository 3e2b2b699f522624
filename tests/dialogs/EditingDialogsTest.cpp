// Which dialogs edit the program's data: remote plays are refused behind
// those, and act behind the others.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TMixerSet.h"
#include "TMixerVrs.h"

namespace {

TEST(EditingDialogs, SayWhetherTheyEdit) {
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<TForm>()>>> dialogs = {
      {"slot editor", [] { return std::make_unique<TEdtBtnForm>(); }},
      {"clear confirmation", [] { return std::make_unique<TConfClear>(); }},
      {"mixer settings", [] { return std::make_unique<TMixerSet>(); }},
      {"mixer version", [] { return std::make_unique<TMixerVrs>(); }},
  };
  const std::vector<bool> editing = {true, true, true, false};
  for (size_t i = 0; i < dialogs.size(); ++i) {
    EXPECT_EQ(dialogs[i].second()->Editing(), editing[i]) << dialogs[i].first;
  }
}

}  // namespace
