#include "TProgressDialog.h"

#include "TTimer.h"

TProgressDialog::TProgressDialog() {
  SetName("ProgressDialog");
  SetClientSize(260, 80);
  SetPosition(TPosition::poScreenCenter);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(biSystemMenu);
  SetFont(TFont{"System", -13});

  Text = new TLabel(this);
  Text->SetName("Text");
  Text->SetAutoSize(false);
  Text->SetBounds(8, 8, 244, 16);

  Bar = new TProgressBar(this);
  Bar->SetName("Bar");
  Bar->SetBounds(8, 28, 244, 17);

  CancelBtn = new TButton(this);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetCaption("Cancel");
  CancelBtn->SetBounds(168, 50, 84, 25);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(0);

  // Polls only during Run: a timer's first interval would otherwise wake
  // the program every second for as long as the dialog lives.
  timer_ = new TTimer(this);
  timer_->SetInterval(0);
  timer_->OnTimer = [this](TObject*) { Poll(); };
}

int TProgressDialog::Run(TProgressPoll poll, uint32_t pollMs) {
  finished_ = false;
  poll_ = std::move(poll);
  Poll();
  timer_->SetInterval(pollMs);
  ShowModal();
  timer_->SetInterval(0);
  poll_ = nullptr;
  // Only Finish ends the run as finished. One that came with the operator's
  // Cancel in one pass of the loop wins: the work is over, nothing is left
  // to cancel.
  return finished_ ? mrOk : mrCancel;
}

void TProgressDialog::Finish() {
  if (!Modal()) return;
  finished_ = true;
  SetModalResult(mrOk);
}

void TProgressDialog::Poll() {
  if (poll_) Bar->SetPosition(poll_());
}
