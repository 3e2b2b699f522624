// A top-level window of the program. Forms are created hidden, once, and
// shown plainly (the main window) or modally (dialogs).
//
// Event rules:
//  - OnCreate runs once, when the application adds the form (after the
//    constructor has built its controls); OnDestroy when it is destroyed.
//  - OnActivate/OnDeactivate count only changes of the program's focused
//    non-modal form: switching to another program and back, and modal
//    dialogs over the form, raise neither.
//  - OnShow runs once per showing, after the form is visible and before the
//    user can act; focus coming back from a nested dialog does not run it.
//  - With KeyPreview on, OnKeyDown sees every key press before the focused
//    control; the key then goes on to that control (unless the handler set
//    it to 0). A held key is one press: its auto-repeats go to the focused
//    control alone.
//  - ShowModal runs a nested loop that still delivers timers and posted
//    messages; Enter presses the default button, Esc the cancel button; a
//    button with a ModalResult sets the form's ModalResult, which ends the
//    run; closing by other means gives mrCancel. OnClose runs before
//    ShowModal returns.
//  - F1 without Shift, Ctrl or Alt: a form with KeyPreview asks help for its
//    own context first; otherwise, or if that request failed, the focused
//    control's context, else that of its nearest enclosing control or form
//    with one, is asked for; none at all, nothing happens.
#pragma once

#include <cstdint>
#include <string>

#include "Colors.h"
#include "TControl.h"
#include "TMessage.h"

class TMainMenu;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };

using TBorderIcons = uint8_t;
inline constexpr TBorderIcons biSystemMenu = 1;
inline constexpr TBorderIcons biMinimize = 2;
inline constexpr TBorderIcons biMaximize = 4;

enum class TPosition { poDesigned, poScreenCenter };

class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);

  // Client area in design pixels; position of the window on the screen.
  void SetClientSize(int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetDesignPosition(int left, int top);
  void SetPosition(TPosition position);

  void SetBorderStyle(TFormBorderStyle style);
  void SetBorderIcons(TBorderIcons icons);
  TBorderIcons BorderIcons() const;

  TColor Color() const;
  void SetColor(TColor color);

  bool KeyPreview() const;
  void SetKeyPreview(bool on);

  void SetMenu(TMainMenu* menu);
  TMainMenu* Menu() const;

  void SetActiveControl(TControl* control);
  TControl* ActiveControl() const;  // the control with the focus, or nullptr

  // The window icon, as a PNG file or Qt resource path.
  void SetIcon(const std::string& path);

  // 16-bit handle of the native window, created at the first call if it does
  // not exist yet. Never 0 and never reused within a run.
  uint16_t Handle();

  // Handler for window message `msg` posted to Handle().
  void SetMessageHandler(uint16_t msg, TMessageHandler handler);

  // Whether the form edits the program's data while it shows (a slot
  // editor, a settings dialog), as against only showing something (an
  // about box): remote commands that would act behind an editing dialog are
  // refused. Off by default.
  bool Editing() const;
  void SetEditing(bool on);

  void Show();
  // Shows the form without a modal run, as a dialog of the main form (kept
  // above it, out of the taskbar), and without taking the focus: the main
  // form goes on taking keys and clicks, and its activation does not
  // change, even when the operator clicks this form.
  void ShowOver();
  bool ShownOver() const;  // shown by ShowOver and not hidden since
  void Hide();
  int ShowModal();
  bool Modal() const;  // inside its ShowModal
  int ModalResult() const;
  void SetModalResult(int result);  // non-zero ends a modal run
  void Close();  // runs OnCloseQuery, then OnClose; hides (ends the program for the main form)

  // A short note shown over the middle of the shown form for `milliseconds`
  // (or until the pointer moves), as a tooltip is; a new one replaces it.
  void ShowNote(const std::string& text, int milliseconds);
  // The note over the form now; empty when none shows.
  std::string NoteShown() const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnShow;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TKeyEvent OnKeyDown;

  // Toolkit-internal: runs OnCreate/OnDestroy at the application's bidding.
  void DoCreate();
  void DoDestroy();
};
