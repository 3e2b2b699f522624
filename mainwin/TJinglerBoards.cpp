// Config. -> Load and Save, boards from outside the menu, and files dropped
// on the window. The boards themselves are BoardKeeper's.
#include "TJingler.h"

#include <string_view>

#include "BoardFile.h"
#include "SlotDrop.h"
#include "SlotLoads.h"
#include "TApplication.h"
#include "WindowMessages.h"

void TJingler::LoadCfgClick(TObject*) { Boards->Load(); }

void TJingler::Save1Click(TObject*) { Boards->Save(); }

void TJingler::FilesDropped(TControl* Sender, const std::vector<std::string>& Paths) {
  const std::string_view suffix = BoardSuffix;
  const bool board = Paths.size() == 1 && Paths[0].size() > suffix.size() &&
                     std::string_view(Paths[0]).ends_with(suffix);
  if (board && !Safety1->Checked()) {
    Boards->LoadFile(Paths[0]);
    return;
  }
  const int i = SlotOf(Sender);
  if (Safety1->Checked() || board || i < 0 || Sender != PlayButton(i)) {
    if (Application) Application->Beep();
    return;
  }
  DropSoundFiles(*this, i, Paths);
}

bool TJingler::FilesDragged() {
  if (!Safety1->Checked()) return true;
  if (Application) Application->Beep();
  return false;
}

void TJingler::OfferSlotWave(int i, const std::string& path, const std::string& caption) {
  LoadSlotKeeping(i, path, [this, i, caption](const SlotLoadEnd& end) {
    if (end.Outcome == SlotLoadOutcome::Loaded) {
      SetPlayCaption(i, caption);
      ResumeAfterLoad(end);
    }
    ShowSlotStates();
    if (end.Outcome != SlotLoadOutcome::Failed) return;
    dropFailures_.push_back(end.Failure);
    PostMessage(Handle(), LoadFailedMessage, 0, 0);
  });
  LoadsBegan({i});
}

void TJingler::OpenBoard(const std::string& path) {
  // The lock disables Config.; what comes from outside must not get around it.
  if (Safety1->Checked()) {
    if (Application) Application->Beep();
    return;
  }
  Boards->LoadFile(path);
}
