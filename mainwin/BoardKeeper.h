// The main window's boards: Config. -> Load and Save, a board named on the
// command line or dropped on the window, and the question about unsaved
// changes. It applies a board through the window's own routines (see
// BoardTarget) and reads one back from the window and the slot table.
// UI thread.
//
// A run that never loads or saves a board never asks about changes and
// never shows a slot as missing: both start with the first board.
//
// A board's waves load in the background, side by side (LoadSlots); the
// load returns at once. When they take more than half a second, a progress
// dialog comes up whose Cancel keeps what has loaded so far. It is not
// modal: the window takes keys and clicks meanwhile, and each slot plays as
// soon as its own wave has landed. One box at the end lists every slot that
// did not load, and why.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Board.h"
#include "BoardGuard.h"
#include "MixerSession.h"
#include "SlotLoads.h"

class BoardTarget;
class TOpenDialog;
class TProgressDialog;
class TSaveDialog;
class TTimer;
struct TMessage;

class BoardKeeper {
 public:
  explicit BoardKeeper(BoardTarget& window);
  ~BoardKeeper();

  // Config. -> Save: the save dialog, starting at the last board, then the
  // write. True when the board was saved.
  bool Save();
  // Config. -> Load: unsaved changes, the open dialog, then the board read
  // and applied as LoadFile does.
  void Load();
  // Loads the board at `path` as Load does: unsaved changes first; a
  // refused board changes nothing and is told; when a slot holds a sound
  // the clear confirmation is asked before anything changes. True when the
  // board was applied.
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
  // A slot whose wave a board named but could not be loaded (one still
  // loading is not missing).
  bool Missing(int slot) const;

  // The last board's waves are still loading.
  bool Loading() const { return loading_; }
  // Half a second after the waves began to load (its timer's tick): while
  // they still load, shows the progress dialog and returns; it goes once
  // they have loaded, or when the operator cancels what has not loaded yet.
  void ShowProgressIfLoading();
  // How long the waves load before that tick (half a second); 0: no tick,
  // for tests that call ShowProgressIfLoading themselves.
  void SetProgressAfter(uint32_t milliseconds) { progressAfterMs_ = milliseconds; }
  TProgressDialog* Progress() const { return progress_.get(); }

  // The set-up as the window and the slot table hold it now.
  Board ReadWindow() const;

 private:
  // LoadFile once the unsaved changes were asked about.
  bool ReadAndApply(const std::string& path);
  // Clears the window, applies `board`'s slots, loop boxes, timed loop and
  // mixer settings as the operator's flows would, and starts loading its
  // waves. `problems` are slots not to load, with why: they join the
  // failures.
  void Apply(const Board& board, const std::array<std::string, SlotCount>& problems);
  // Starts loading the named slots' paths into the session in force, as
  // one request; each end comes to LoadEnded.
  void LoadWaves(const std::vector<int>& which);
  void LoadEnded(uint32_t board, const SlotLoadEnd& end);
  // The one box about the board that loaded last: its slots that did not
  // load and what the reader changed. Nothing when all is well.
  void ShowLoadBox();
  void BoardLoaded(TMessage& message);
  bool WriteTo(const std::string& path);
  void Remember(const std::string& path);

  BoardTarget& window_;
  TOpenDialog* loadDialog_;
  TSaveDialog* saveDialog_;
  std::string pending_;         // the command line's board, until loaded
  std::string path_;            // the board last loaded or saved
  std::optional<Board> saved_;  // the set-up as it was then
  BoardGuard guard_;            // the file as it was then

  // The board whose waves load now: counted up with each board applied, so
  // that ends and messages of one replaced since are ignored.
  uint32_t board_ = 0;
  SlotLoadRequest request_ = 0;
  bool loading_ = false;
  bool cancelled_ = false;  // the operator cancelled in the progress dialog
  std::vector<WaveLoadFailure> failures_;
  std::vector<std::string> notes_;
  std::unique_ptr<TProgressDialog> progress_;
  TTimer* progressTimer_;
  uint32_t progressAfterMs_;
};
