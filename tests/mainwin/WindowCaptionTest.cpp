// The main window's caption from what it reports, in its fixed order.
#include <gtest/gtest.h>

#include <string>

#include "WindowCaption.h"

namespace {

// Checks that the caption joins its parts with " - ", leaving out those that do not apply, while
// the band carries only the warnings, in capitals.
TEST(WindowCaption, PartsFollowInTheirOrder) {
  struct Row {
    WindowCaption caption;
    std::string text;
    std::string band;
  };
  for (const Row& r : {
           // The flags are missing sound output, then locked: {"", false, true} gives "Jingler -
           // locked" and the band "LOCKED".
           Row{{"", false, false}, "Jingler", ""},
           Row{{"", false, true}, "Jingler - locked", "LOCKED"},
           Row{{"", true, false}, "Jingler - no sound output", "NO SOUND OUTPUT"},
           Row{{"", true, true}, "Jingler - no sound output - locked", "NO SOUND OUTPUT - LOCKED"},
           Row{{"Friday show", false, false}, "Jingler - Friday show", ""},
           Row{{"Friday show", true, true},
               "Jingler - Friday show - no sound output - locked",
               "NO SOUND OUTPUT - LOCKED"},
       }) {
    EXPECT_EQ(r.caption.Text(), r.text);
    EXPECT_EQ(r.caption.BandText(), r.band) << r.text;
  }
}

}  // namespace
