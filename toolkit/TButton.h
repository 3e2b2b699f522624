// A push button.
//
// Click() runs OnClick whether the button is enabled or not, as a key
// shortcut's click does. A user's click reaches OnClick only while enabled.
// A button with a ModalResult sets its form's ModalResult when clicked.
#pragma once

#include <string>

#include "TControl.h"

class TButton : public TControl {
 public:
  explicit TButton(TControl* parent);

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);

  bool Default() const;  // pressed by Enter in its form
  void SetDefault(bool on);
  bool Cancel() const;  // pressed by Esc in its form
  void SetCancel(bool on);
  int ModalResult() const;
  void SetModalResult(int result);

  void Click();

  // How far the button's task has got, 0 to 1, shown as a light fill behind
  // the caption from the left, the caption then at the left; below 0 (the
  // start value) shows nothing, and the button looks as it would without.
  double Progress() const;
  void SetProgress(double fraction);
  // A short text shown at the right while progress shows (the time left),
  // in a smaller font beside the caption.
  std::string ProgressText() const;
  void SetProgressText(const std::string& text);

  TNotifyEvent OnClick;

 protected:
  TButton(std::unique_ptr<TControlImpl> impl, TControl* parent);
};
