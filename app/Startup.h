// The program's start-up, between opening the user interface and running
// the message loop.
#pragma once

#include <string>
#include <vector>

class HelpWindow;

// With Application constructed: names the program "Jingler" and gives it
// its desktop identity, makes the help file that FindHelpFile(`programDir`)
// answers its help file shown in `help` (when there is none, the first help
// request says so in a message box, and every request reports false), gives
// every window the program's icon, routes the mixer's end-of-play notices to
// the windows they name, makes Ctrl QUIET! in every window, and creates the
// six forms, the main window first.
// Nothing is shown yet. `help` must outlive the forms. UI thread.
void StartJingler(const std::string& programDir, HelpWindow* help);

// The help file's name.
inline constexpr const char* HelpFileName = "JINGLER.HLP";

// Where the help file is, for a program in `programDir`: beside it (the
// build tree), else in the installed data folder relative to it
// (../share/jingler from bin/), so that a moved install still finds it.
// Empty when neither holds one.
std::string FindHelpFile(const std::string& programDir);

// The folders FindHelpFile looks in, in its order.
std::vector<std::string> HelpFileFolders(const std::string& programDir);

// The desktop's name for the program: its desktop entry, icon, metainfo,
// Wayland app_id and X window class.
inline constexpr const char* DesktopId = "io.github.jingler.Jingler";
