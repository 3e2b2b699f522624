// The program's start-up, between opening the user interface and running
// the message loop.
#pragma once

#include <string>

class HelpWindow;

// With Application constructed: names the program "Jingler", makes
// `programDir`/JINGLER.HLP its help file shown in `help`, gives every window
// the program's icon, routes the mixer's end-of-play notices to the windows
// they name, and creates the six forms, the main window first. Nothing is
// shown yet. `help` must outlive the forms. UI thread.
void StartJingler(const std::string& programDir, HelpWindow* help);

// The help file's name, as the program looks for it beside itself.
inline constexpr const char* HelpFileName = "JINGLER.HLP";
