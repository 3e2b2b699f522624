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
// options stay. A slot's load under way goes; the new wave loads in the
// background while the slot keeps its old one, and the slot takes the file
// and caption only once it has loaded: a file that cannot be used leaves
// the slot sounding as before, and is told.
void DropSoundFiles(BoardTarget& window, int first, const std::vector<std::string>& paths);
