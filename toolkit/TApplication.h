// The application object: title, help file and help requests, the form set,
// the message loop. One exists per process, reachable as `Application`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "THelpViewer.h"

class TForm;

class TApplication {
 public:
  // Opens the platform's user interface. Check DisplayAvailable first: with
  // no display to open, constructing would abort.
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Whether a display can be opened, found by connecting to it: X through
  // DISPLAY, Wayland through WAYLAND_DISPLAY, or what QT_QPA_PLATFORM names.
  // False, with a one-line reason. When true and QT_QPA_PLATFORM is unset,
  // the TApplication constructed next opens the platform that answered (a
  // dead Wayland socket then falls back to X), and an X connection made
  // for the check stays open until then, so that a server that resets when
  // its last client leaves does not. UI thread, before the TApplication;
  // may block while a remote display is reached.
  static bool DisplayAvailable(std::string* why);

  const std::string& Title() const;
  void SetTitle(const std::string& title);

  const std::string& HelpFile() const;
  void SetHelpFile(const std::string& file);

  using THelpViewer = ::THelpViewer;
  void SetHelpViewer(THelpViewer viewer);

  // Asks the viewer for topic `context` of HelpFile(), owned by the main
  // form. False when no viewer is set or it could not be started.
  bool HelpContext(int context);

  // Constructs a form of class T, stores it in `reference`, adds it.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T();
    AddForm(reference);
  }
  // Takes ownership; the first form added becomes the main form. Runs the
  // form's OnCreate.
  void AddForm(TForm* form);
  TForm* MainForm() const;
  const std::vector<TForm*>& Forms() const;

  // Handles every message waiting (input, paints, timers, posted messages)
  // and returns.
  void ProcessMessages();

  // Shows the main form and handles messages until it closes; then destroys
  // the forms, last created first (each runs OnDestroy). Returns the exit
  // code, 0.
  int Run();
  // Ends every message loop: Run's, every modal run, and the platform's own
  // dialogs (file dialog, message box), which are closed as cancelled.
  void Terminate();

  // Whether a modal run is under way (a dialog, a message box, the file
  // dialog): the main form takes no input until it ends.
  bool ModalRunning() const;
  // Whether a modal run is under way whose window edits the program's data
  // (a form with Editing on, a question, a file dialog). Message boxes and
  // forms that only show something do not count.
  bool EditingDialogOpen() const;

  // The panic key: Ctrl, in every window of the program, modal or not. In
  // the main form, the windows that share its keys and windows without a
  // text field, it acts at the press; in a window with a text field it acts
  // at the release of a Ctrl pressed with no other key or click between, so
  // that Ctrl+A/C/V keep their meaning there. Auto-repeats never act. While
  // this is set, the Ctrl press it acts on goes no further; unset, Ctrl is
  // an ordinary key. UI thread.
  std::function<void()> OnPanic;

  // Runs `onReadable` on the UI thread whenever `fd` becomes readable.
  void WatchReadable(int fd, std::function<void()> onReadable);

  // The desktop's short warning sound: the program heard the operator but
  // will not do what was asked.
  void Beep();

  // A modal message box with the application's title and an OK button.
  void ShowMessage(const std::string& text);
  // The same with the warning icon and a title of its own.
  void ShowWarning(const std::string& title, const std::string& text);
  // A modal question with the application's title and one button for each
  // of `buttons`, left to right, the first the default. Returns the index of
  // the button pressed; Esc or the close box give the last one.
  int Ask(const std::string& text, const std::vector<std::string>& buttons);
};

extern TApplication* Application;
