// Files dropped on a form from a file manager (drag and drop of local
// files). UI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TControl;
class TForm;

// `Sender` is the control under the drop point (a disabled one included),
// or the form itself between controls; `Paths` are the local files dropped,
// in the order given.
using TFilesDropEvent =
    std::function<void(TControl* Sender, const std::vector<std::string>& Paths)>;

// Asked once as a drag of local files enters the form: false refuses the
// drag there, so that the pointer shows it cannot drop and no drop follows.
using TFilesDragEvent = std::function<bool(const std::vector<std::string>& Paths)>;

// Lets `form` take local files dropped anywhere on its client area; a drag
// that carries anything else, or that `onEnter` refuses, is refused before
// the drop.
void AcceptFileDrops(TForm* form, TFilesDropEvent onDrop, TFilesDragEvent onEnter = {});
