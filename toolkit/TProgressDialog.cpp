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

  CancelBtn->OnClick = [this](TObject*) {
    if (started_) End(mrCancel);
  };
  // The close box of a started dialog: a Close outside a modal run.
  OnClose = [this](TObject*, TCloseAction&) {
    if (started_) End(mrCancel);
  };

  // Polls only during Run: a timer's first interval would otherwise wake
  // the program every second for as long as the dialog lives.
  timer_ = new TTimer(this);
  timer_->SetInterval(0);
  timer_->OnTimer = [this](TObject*) { Poll(); };
}

void TProgressDialog::Start(TProgressPoll poll, uint32_t pollMs) {
  if (Modal()) return;
  finished_ = false;
  started_ = true;
  poll_ = std::move(poll);
  Poll();
  timer_->SetInterval(pollMs);
  ShowOver();
}

void TProgressDialog::End(int result) {
  if (!started_) return;
  started_ = false;
  timer_->SetInterval(0);
  poll_ = nullptr;
  Hide();
  // A copy: the handler may start the dialog again.
  if (auto onEnd = OnEnd) onEnd(result);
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
  if (started_) {
    End(mrOk);
    return;
  }
  if (!Modal()) return;
  finished_ = true;
  SetModalResult(mrOk);
}

void TProgressDialog::Poll() {
  if (poll_) Bar->SetPosition(poll_());
}
