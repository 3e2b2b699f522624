// A small modal dialog that tells how far a piece of work running elsewhere
// (on other threads, or in pieces from the message loop) has got, with a
// Cancel button. UI thread.
//
// Run shows it modally and asks `poll` how far the work is every `pollMs`
// while it is shown. The work's owner ends the run with Finish once the
// work is over, from inside the run (a timer, a posted message, a notice);
// outside a run it does nothing. Cancel (clicked, or Enter while it has the
// focus), Esc and the window's close box end the run as cancelled.
//
// Start shows it instead without a modal run (TForm::ShowOver): the main
// form goes on taking input meanwhile. Finish, Cancel, Esc and the close box
// then hide it and run OnEnd once with mrOk or mrCancel, as Run would have
// returned.
#pragma once

#include <cstdint>
#include <functional>

#include "TButton.h"
#include "TForm.h"
#include "TLabel.h"
#include "TProgressBar.h"

class TTimer;

class TProgressDialog : public TForm {
 public:
  TProgressDialog();

  // 0 to 1, or below 0 when the work cannot tell yet (see TProgressBar).
  using TProgressPoll = std::function<double()>;
  // mrOk when Finish ended the run, mrCancel when the operator cancelled.
  int Run(TProgressPoll poll, uint32_t pollMs = 100);
  void Finish();

  void Start(TProgressPoll poll, uint32_t pollMs = 100);
  bool Started() const { return started_; }  // Start'ed, and not yet ended
  std::function<void(int result)> OnEnd;

  TLabel* Text;  // what the work is, and how far, in words
  TProgressBar* Bar;
  TButton* CancelBtn;

 private:
  void Poll();
  void End(int result);

  TTimer* timer_;
  TProgressPoll poll_;
  bool finished_ = false;
  bool started_ = false;
};
