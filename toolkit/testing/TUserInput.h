// Drives the toolkit as an operator would, through the platform's own input
// events, for tests and tools; and lets a test answer the dialogs that would
// otherwise wait for a person.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Events.h"

class TControl;
class TComboBox;
class TForm;
class TMenuItem;
class TOpenDialog;
class TRadioGroup;
class TSpinButton;

class TUserInput {
 public:
  // A key press and release on the focused control of `form` (as the
  // physical key `key` would give; shift keys held as `shift`).
  static void PressKey(TForm* form, TKey key, TShiftState shift = 0);
  // Only the press (auto-repeat sends more presses).
  static void KeyDown(TForm* form, TKey key, TShiftState shift = 0, bool autoRepeat = false);
  // Only the release (auto-repeat sends one before each repeated press).
  static void KeyUp(TForm* form, TKey key, TShiftState shift = 0, bool autoRepeat = false);

  // Focuses `control` and types `text`; '\b' is Backspace.
  static void Type(TControl* control, const std::string& text);
  // Selects the whole text of `control` and deletes it.
  static void ClearText(TControl* control);
  // Opens the list and picks item `index`.
  static void PickItem(TComboBox* combo, int index);
  // Clicks the radio button of item `index` (nothing for an index out of range).
  static void PickRadioItem(TRadioGroup* group, int index);

  static void Click(TControl* control);  // a mouse click at its centre
  // A mouse click on the control's middle line, `across` of the way from its
  // left edge (0) to its right edge (1).
  static void ClickAt(TControl* control, double across);
  static void DoubleClick(TControl* control);  // a mouse double-click
  // Holds the up or down arrow pressed for `milliseconds`, handling messages.
  static void HoldSpin(TSpinButton* spin, bool up, int milliseconds);

  // Opens the bar menu of `item`'s chain and highlights `item`.
  static void HighlightMenuItem(TMenuItem* item);
  static bool MenuOpen();

  // Runs `action` on the next form whose modal run starts, inside the run.
  // Several queue up, in order.
  static void WhenModal(std::function<void(TForm& form)> action);

  // Answers open-file dialogs without showing one: the answer is the chosen
  // path, or nullopt for Cancel. Pass nullptr to show the real dialog again.
  using FileAnswer = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
  static void AnswerFileDialogs(FileAnswer answer);

  // Receives the text of message boxes instead of showing them. nullptr: show.
  static void AnswerMessages(std::function<void(const std::string& text)> sink);
  // Answers questions (TApplication::Ask) with the index of a button, given
  // the question's text, instead of showing them. nullptr: show.
  static void AnswerQuestions(std::function<int(const std::string& text)> answer);
  // How many times the program has beeped (TApplication::Beep) so far.
  static int Beeps();

  // Drops local files `paths` at the centre of `control`, as a file manager
  // would (drag enter, then drop), on the form that holds it.
  static void DropFiles(TControl* control, const std::vector<std::string>& paths);

  // Handles messages for `milliseconds` of real time.
  static void Wait(int milliseconds);
};
