/*
 * Shows the mixer's version and build date in two labels. The constructor lays out the form with
 * placeholder texts and hooks the creation event; its handler then asks the mixer once, has the
 * answer formatted and replaces both texts. Later showings reuse those texts without asking again.
 */
#include "TMixerVrs.h"

#include "MixerInfoText.h"
#include "mixer.h"

TMixerVrs* MixerVrs = nullptr;

namespace {
// What the mixer library reported at the form's creation.
MixerInfo Info{};
}  // namespace

TMixerVrs::TMixerVrs() {
  SetName("MixerVrs");
  SetCaption("Mixer Version");
  SetClientSize(178, 113);
  SetPosition(TPosition::poDesigned);
  SetDesignPosition(225, 109);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetFont(TFont{"System", -13});
  SetHelpContext(13);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetAutoSize(false);
  Label1->SetBounds(8, 8, 157, 16);
  Label1->SetCaption("You are using Mixer");

  Version = new TLabel(this);
  Version->SetName("Version");
  Version->SetAutoSize(false);
  Version->SetBounds(40, 24, 101, 16);
  // Replaced as a whole later, not appended to, which is why the formatted text carries the same
  // prefix.
  Version->SetCaption("Version: ");
  Version->SetAlignment(TAlignment::taCenter);
  Version->SetFont(TFont{"System", -13, false, clNavy});
  Version->SetColor(clBtnFace);

  Label3 = new TLabel(this);
  Label3->SetName("Label3");
  Label3->SetAutoSize(false);
  Label3->SetBounds(32, 40, 113, 16);
  Label3->SetCaption("Compilation date:");
  Label3->SetFont(TFont{"System", -13, false, clMaroon});

  CompDate = new TLabel(this);
  CompDate->SetName("CompDate");
  CompDate->SetAutoSize(false);
  CompDate->SetBounds(40, 56, 88, 16);
  CompDate->SetCaption("");
  CompDate->SetFont(TFont{"System", -13, false, clMaroon});

  BitBtn1 = new TBitBtn(this);
  BitBtn1->SetName("BitBtn1");
  BitBtn1->SetKind(TBitBtnKind::bkOK);
  BitBtn1->SetBounds(8, 80, 161, 25);
  BitBtn1->SetCaption("OK");
  BitBtn1->SetDefault(true);
  BitBtn1->SetModalResult(mrOk);
  BitBtn1->SetHelpContext(13);
  BitBtn1->SetTabOrder(0);
  BitBtn1->SetAccessibleDescription("Closes the mixer version window");

  // The handler writes to Version and CompDate, so both labels must exist before the event can
  // run.
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
}

void TMixerVrs::FormCreate(TObject*) {
  // The record carries its own size into the call, so this must come first.
  Info.Size = sizeof(MixerInfo);
  const uint16_t result = MixGetInfo(&Info);
  // The result is passed on untested: when it is not 0, the formatter ignores Info and gives the
  // placeholder texts again. On success, major 2 and minor 5 give "Version: 2.5", with no zero
  // padding.
  const MixerInfoTexts texts = MixerInfoText(result, Info);
  Version->SetCaption(texts.Version);
  CompDate->SetCaption(texts.CompDate);
}
