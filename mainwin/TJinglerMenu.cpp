// The main window's menu, the safety lock and closing, and the dialogs
// the Form and Help menus open. The Config. items and Clear are handled
// with the boards and the slot editor.
#include "TJingler.h"

#include "TApplication.h"
#include "TMixerVrs.h"

namespace {

// Help contexts of the menus.
constexpr int HelpFormMenu = 13;
constexpr int HelpConfigMenu = 14;
constexpr int HelpDefaultMenu = 15;
constexpr int HelpHelpMenu = 16;
constexpr int HelpLevelsWindow = 17;

// The note shown in the window, for a while, when the lock refused a close.
constexpr const char* RefusedCloseNote = "Locked: Form > Safety unlocks closing";
constexpr int NoteShownMs = 3000;

TMenuItem* MenuItem(const char* name, const std::string& caption, int helpContext) {
  auto* item = new TMenuItem();
  item->SetName(name);
  item->SetCaption(caption);
  item->SetHelpContext(helpContext);
  return item;
}

}  // namespace

void TJingler::BuildMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");

  Form1 = MenuItem("Form1", "Form", HelpFormMenu);
  Config1 = MenuItem("Config1", "Config.", HelpConfigMenu);
  Default1 = MenuItem("Default1", "Default", HelpDefaultMenu);
  Help1 = MenuItem("Help1", "Help", HelpHelpMenu);

  Safety1 = MenuItem("Safety1", "Safety", HelpFormMenu);
  Clear1 = MenuItem("Clear1", "Clear", HelpFormMenu);
  N1 = MenuItem("N1", "-", 0);
  MixerDat = MenuItem("MixerDat", "Mixer", HelpFormMenu);
  Exit1 = MenuItem("Exit1", "Exit", HelpFormMenu);
  LoadCfg = MenuItem("LoadCfg", "Load", HelpConfigMenu);
  Save1 = MenuItem("Save1", "Save", HelpConfigMenu);
  MixerCfg = MenuItem("MixerCfg", "Mixer", HelpConfigMenu);
  N2 = MenuItem("N2", "-", 0);
  About1 = MenuItem("About1", "About", HelpHelpMenu);
  N3 = MenuItem("N3", "-", 0);
  HelpItm = MenuItem("HelpItm", "Help", HelpHelpMenu);
  N4 = MenuItem("N4", "-", 0);
  Levels1 = MenuItem("Levels1", "Levels\u2026", HelpLevelsWindow);

  // "Default" is never enabled and does nothing.
  Default1->SetEnabled(false);
  LoadCfg->OnClick = [this](TObject* s) { LoadCfgClick(s); };
  Save1->OnClick = [this](TObject* s) { Save1Click(s); };

  Safety1->OnClick = [this](TObject* s) { Safety1Click(s); };
  Clear1->OnClick = [this](TObject* s) { Clear1Click(s); };
  MixerDat->OnClick = [this](TObject* s) { MixerDatClick(s); };
  Exit1->OnClick = [this](TObject* s) { Exit1Click(s); };
  MixerCfg->OnClick = [this](TObject* s) { MixerCfgClick(s); };
  About1->OnClick = [this](TObject* s) { About1Click(s); };
  HelpItm->OnClick = [this](TObject* s) { HelpItmClick(s); };
  Levels1->OnClick = [this](TObject* s) { Levels1Click(s); };

  Form1->Add(Safety1);
  Form1->Add(Clear1);
  Form1->Add(N1);
  Form1->Add(MixerDat);
  Form1->Add(Exit1);
  Form1->Add(N4);
  Form1->Add(Levels1);
  Config1->Add(LoadCfg);
  Config1->Add(Save1);
  Config1->Add(N2);
  Config1->Add(MixerCfg);
  Help1->Add(About1);
  Help1->Add(N3);
  Help1->Add(HelpItm);

  MainMenu1->Add(Form1);
  MainMenu1->Add(Config1);
  MainMenu1->Add(Default1);
  MainMenu1->Add(Help1);
  SetMenu(MainMenu1);
}

void TJingler::FormCloseQuery(TObject*, bool& CanClose) {
  // The lock disables "Exit"; a close box the window manager shows anyway
  // must not get around it. The beep tells the operator that the close was
  // heard and refused.
  CanClose = !Safety1->Checked();
  if (!CanClose) {
    if (Application) Application->Beep();
    // A muted desktop plays no beep: a note in the window says it too.
    ShowNote(RefusedCloseNote, NoteShownMs);
  }
  if (CanClose && Boards && !Boards->AskToSaveChanges()) CanClose = false;
}

void TJingler::Safety1Click(TObject*) {
  Safety1->SetChecked(!Safety1->Checked());
  ShowSoundOutput();
  // Each from its own current value: nothing else changes these, so they
  // are all enabled while the lock is off and all disabled while it is on.
  for (TMenuItem* item : {Clear1, Exit1, Config1}) item->SetEnabled(!item->Enabled());
  for (int i = 0; i < SlotCount; ++i) LoopBox(i)->SetEnabled(!LoopBox(i)->Enabled());
  for (int i = 0; i < SlotCount; ++i) EditButton(i)->SetEnabled(!EditButton(i)->Enabled());
  LoopChnl->SetEnabled(!LoopChnl->Enabled());
  LoopTime->SetEnabled(!LoopTime->Enabled());
  Secs->SetEnabled(!Secs->Enabled());
  Tenths->SetEnabled(!Tenths->Enabled());
}

void TJingler::Exit1Click(TObject*) { Close(); }

void TJingler::MixerDatClick(TObject*) { MixerVrs->ShowModal(); }

void TJingler::About1Click(TObject*) {
  if (AboutBox != nullptr) AboutBox->ShowModal();
}

void TJingler::HelpItmClick(TObject*) { Application->HelpContext(0); }

void TJingler::Levels1Click(TObject*) {
  if (LevelsWindow != nullptr) LevelsWindow->Show();
}
