#include "MixerInfoText.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace {

struct InfoCase {
  const char* name;
  uint16_t result;  // what MixGetInfo returned
  uint8_t major;
  uint8_t minor;
  const char* date;  // copied into the 12 date bytes, unterminated when 12 long
  const char* version;
  const char* compDate;
};
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

// The comma goes in after the sixth character, or at the end of a shorter date: "Dec 22 2026"
// becomes "Dec 22, 2026" and "Dec" becomes "Dec,".
const InfoCase InfoCases[] = {
    {"VersionBytes2And10", 0, 2, 10, "Dec 22 2026", "Version: 2.10", "Dec 22, 2026"},
    {"SpacePaddedDay", 0, 1, 0, "Jan  5 2027", "Version: 1.0", "Jan  5, 2027"},
    {"BytesAreUnsigned", 0, 255, 128, "Dec 22 2026", "Version: 255.128", "Dec 22, 2026"},
    {"SevenCharacters", 0, 1, 0, "Dec 221", "Version: 1.0", "Dec 22,1"},
    {"SixCharactersGetTheCommaAtTheEnd", 0, 1, 0, "Dec 22", "Version: 1.0", "Dec 22,"},
    {"ShortDate", 0, 1, 0, "Dec", "Version: 1.0", "Dec,"},
    {"EmptyDateIsALoneComma", 0, 1, 0, "", "Version: 1.0", ","},
    {"TwelveBytesWithoutTerminator", 0, 1, 0, "ABCDEFGHIJKL", "Version: 1.0", "ABCDEF,GHIJKL"},
    {"FailureKeepsTheDesignTexts", 1, 2, 10, "Dec 22 2026", "Version: ", ""},
    {"AnyNonZeroResultIsAFailure", 0xFFFF, 2, 10, "Dec 22 2026", "Version: ", ""},
};

class MixerInfoTextTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(MixerInfoTextTest, BuildsTheVersionAndDateTexts) {
  const InfoCase& c = GetParam();
  MixerInfo info{};
  info.Size = sizeof(MixerInfo);
  info.VersionMajor = c.major;
  info.VersionMinor = c.minor;
  // Copies at most the field's size and no terminator; for shorter dates the zeroed struct
  // supplies it.
  std::memcpy(info.Date, c.date, std::min(std::strlen(c.date), sizeof(info.Date)));
  info.Formats = 0x5A5A5A5A;  // "ZZZZ" right behind the date: must not show up

  const MixerInfoTexts texts = MixerInfoText(c.result, info);
  EXPECT_EQ(texts.Version, c.version);
  EXPECT_EQ(texts.CompDate, c.compDate);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerInfoTextTest, ::testing::ValuesIn(InfoCases),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
