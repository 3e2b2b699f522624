// Sound files dropped on a slot's play button: each is chosen for a slot
// as in the slot editor, the first for the slot dropped on, the next for
// the slot after it, up to slot 8. UI thread.
#pragma once

#include <string>
#include <vector>

class BoardTarget;

// Gives slots `first`, `first` + 1, ... the files `paths` (those past slot
// 8 are left out): the caption follows the file name as the editor makes it
// (the old caption stays when the name gives none), the channel and play
// options stay, the old wave (or its load under way) goes and the new one
// loads in the background, a failure told as an edit's is.
void DropSoundFiles(BoardTarget& window, int first, const std::vector<std::string>& paths);
