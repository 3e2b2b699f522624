/*
 * Checks that the version dialog takes its two captions from the mixer library when it is created
 * and keeps them unchanged through later showings, with a mixer session opened and closed after
 * each.
 */
#include "TMixerVrs.h"

#include <memory>
#include <regex>

#include <gtest/gtest.h>

#include "DialogDriving.h"
#include "TUserInput.h"
#include "mixer.h"

namespace {

// The real mixer library's answer, read once at creation, in the dialog's
// words; replacing the session between showings changes nothing.
TEST(MixerVersion, ShowsTheLibrarysVersionReadOnceAtCreation) {
  MixSetOutputKind(MixOutputKind::Offline);
  auto dialog = std::make_unique<TMixerVrs>();
  MixerVrs = dialog.get();
  // The captions read next are the reference for every later comparison, so creation must have run
  // first.
  dialog->DoCreate();

  const std::string version = dialog->Version->Caption();
  const std::string date = dialog->CompDate->Caption();
  EXPECT_TRUE(std::regex_match(version, std::regex(R"(Version: \d{1,3}\.\d{1,3})"))) << version;
  // The day may be padded with a space, so both "Jan  5, 2024" and "Jan 15, 2024" match.
  EXPECT_TRUE(std::regex_match(date, std::regex(R"([A-Z][a-z]{2} [ 0-9]\d, \d{4})"))) << date;

  MixerConfig config{};
  config.Size = sizeof(MixerConfig);
  config.Flags = ConfigChannels | ConfigSamplingRate;
  config.Channels = 1;
  config.SamplingRate = 11;
  for (uint16_t rate : {22, 44}) {
    TUserInput::WhenModal([&](TForm& form) {
      EXPECT_EQ(dialog->Version->Caption(), version);
      EXPECT_EQ(dialog->CompDate->Caption(), date);
      CloseDialog(form, dialog->BitBtn1, nullptr, Closing::Enter);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // Set after the showing, so the first showing precedes both sessions, the second follows the
    // one at 22, and the checks after the loop follow the one at 44.
    config.SamplingRate = rate;
    const MixSessionHandle session = MixConfigureInit(&config);
    MixCloseSession(session);
  }
  EXPECT_EQ(dialog->Version->Caption(), version);
  EXPECT_EQ(dialog->CompDate->Caption(), date);
  MixerVrs = nullptr;
}

}  // namespace
