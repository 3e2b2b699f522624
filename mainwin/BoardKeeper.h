// The main window's boards: Config. -> Load and Save, a board named on the
// command line or dropped on the window, and the question about unsaved
// changes. It applies a board to the window's controls and the slot table,
// and reads one back from them. UI thread.
//
// A run that never loads or saves a board never asks about changes and
// never shows a slot as missing: both start with the first board.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Board.h"
#include "MixerSession.h"

class TJingler;
class TOpenDialog;
class TSaveDialog;

class BoardKeeper {
 public:
  explicit BoardKeeper(TJingler& window);

  // Config. -> Save: the save dialog, starting at the last board, then the
  // write. True when the board was saved.
  bool Save();
  // Config. -> Load: unsaved changes, the open dialog, then LoadFile.
  void Load();
  // Loads the board at `path` as Load does after its dialog: refused boards
  // change nothing and are told; when a slot holds a sound the clear
  // confirmation is asked first. True when the board was applied.
  bool LoadFile(const std::string& path);

  // A board named on the command line: loaded at the window's first
  // activation, once the About box is closed, so that its messages come
  // after it.
  void OpenAtStart(const std::string& path);
  void LoadPending();

  // Before the run ends or another board replaces this one: when a board
  // was loaded or saved and the set-up changed since, asks whether to save
  // it. False when the operator chose Cancel (or the save failed).
  bool AskToSaveChanges();

  // A board was loaded or saved in this run.
  bool Touched() const { return saved_.has_value(); }
  // The board's name for the window caption ("show" for show.jingler);
  // empty without a board.
  std::string Name() const;
  const std::string& Path() const { return path_; }
  // A slot whose wave a board named but could not be loaded.
  bool Missing(int slot) const;

  // The set-up as the window and the slot table hold it now.
  Board ReadWindow() const;

 private:
  // Clears the window, applies `board`'s controls and mixer settings, and
  // loads its waves. `problems` are slots not to load, with why.
  void Apply(const Board& board, const std::array<std::string, SlotCount>& problems,
             std::vector<WaveLoadFailure>* failures);
  // Loads the named slots' paths into the session in force; the failures
  // in slot order.
  std::vector<WaveLoadFailure> LoadWaves(const std::vector<int>& which);
  bool WriteTo(const std::string& path);
  void Remember(const std::string& path);

  TJingler& window_;
  TOpenDialog* loadDialog_;
  TSaveDialog* saveDialog_;
  std::string pending_;         // the command line's board, until loaded
  std::string path_;            // the board last loaded or saved
  std::optional<Board> saved_;  // the set-up as it was then
};
