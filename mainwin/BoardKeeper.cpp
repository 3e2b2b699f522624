#include "BoardKeeper.h"

#include <algorithm>
#include <filesystem>

#include "BoardFile.h"
#include "BoardTarget.h"
#include "OutputChoice.h"
#include "SlotLevels.h"
#include "SlotTable.h"
#include "TApplication.h"
#include "TConfClear.h"
#include "TForm.h"
#include "TMessage.h"
#include "TMixerSet.h"
#include "TOpenDialog.h"
#include "TProgressDialog.h"
#include "TSaveDialog.h"
#include "TTimer.h"
#include "WaveLoadMessage.h"
#include "WindowMessages.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BoardFilter = "Jingler board|*.jingler";
constexpr const char* BoardExt = "jingler";

// A board's load shows its progress once it has taken this long; a shorter
// one would only flash a dialog.
constexpr uint32_t ProgressAfterMs = 500;
constexpr const char* CancelledReason = "its loading was cancelled";

bool HasBoardSuffix(const std::string& path) {
  const std::string suffix = BoardSuffix;
  return path.size() >= suffix.size() &&
         path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

}  // namespace

BoardKeeper::BoardKeeper(BoardTarget& window)
    : window_(window),
      loadDialog_(new TOpenDialog(&window.Window())),
      saveDialog_(new TSaveDialog(&window.Window())),
      progress_(std::make_unique<TProgressDialog>()),
      progressTimer_(new TTimer(&window.Window())),
      progressAfterMs_(ProgressAfterMs) {
  loadDialog_->Title = "Load Board";
  loadDialog_->Filter = BoardFilter;
  loadDialog_->DefaultExt = BoardExt;
  loadDialog_->Options = ofPathMustExist | ofFileMustExist;
  saveDialog_->Title = "Save Board";
  saveDialog_->Filter = BoardFilter;
  saveDialog_->DefaultExt = BoardExt;
  saveDialog_->Options = ofPathMustExist | ofOverwritePrompt;
  progress_->SetCaption("Loading Board");
  progressTimer_->SetInterval(0);
  progressTimer_->OnTimer = [this](TObject*) { ShowProgressIfLoading(); };
  window_.Window().SetMessageHandler(BoardLoadedMessage,
                                     [this](TMessage& message) { BoardLoaded(message); });
}

BoardKeeper::~BoardKeeper() = default;

std::string BoardKeeper::Name() const {
  if (path_.empty()) return {};
  const fs::path file(path_);
  return HasBoardSuffix(path_) ? file.stem().string() : file.filename().string();
}

bool BoardKeeper::Missing(int slot) const {
  return Touched() && !Slots[slot].WavePath.empty() && Slots[slot].Play.Wave == 0 &&
         !SlotLoading(slot);
}

Board BoardKeeper::ReadWindow() const {
  Board board;
  for (int i = 0; i < SlotCount; ++i) {
    BoardSlot& slot = board.Slots[i];
    slot.WavePath = Slots[i].WavePath;
    slot.Caption = window_.SlotCaption(i);
    slot.Channel = Slots[i].Play.Channel;
    slot.Flags = Slots[i].Play.Flags & BoardOptionFlags;
    slot.Loop = window_.SlotLoops(i);
    slot.LevelDb = SlotLevel(i);
    slot.FadeMs = SlotFadeMs(i);
  }
  board.TimedSlot = TimedSlot;
  board.LoopDelayMs = LoopDelayMs;
  board.Rate = CurrentRate;
  board.Channels = CurrentChannels;
  board.MasterDb = MasterLevel();
  board.FadeAllMs = FadeAllMs();
  board.Limiter = LimiterOn();
  board.OutputDevice = OutputDevice();
  board.CueOn = CueOutputOn();
  board.CueDevice = CueDevice();
  return board;
}

void BoardKeeper::Remember(const std::string& path) {
  path_ = path;
  saved_ = ReadWindow();
  window_.ShowSoundOutput();
}

bool BoardKeeper::WriteTo(const std::string& path) {
  switch (guard_.BeforeWrite(path)) {
    case BoardGuard::Choice::SaveElsewhere:
      return Save();
    case BoardGuard::Choice::Cancel:
      return false;
    case BoardGuard::Choice::Write:
      break;
  }
  BoardStamp written;
  const std::string failure = WriteBoardFile(path, ReadWindow(), &written);
  if (!failure.empty()) {
    Application->ShowWarning("Jingler - Board Not Saved",
                             "The board could not be saved as\n" + path + "\nbecause " + failure +
                                 ".\nA board file that was there before is unchanged.");
    return false;
  }
  Remember(path);
  guard_.Remember(path, written);
  return true;
}

bool BoardKeeper::Save() {
  saveDialog_->FileName = path_;
  saveDialog_->InitialDir = path_.empty() ? std::string() : FolderOf(path_);
  if (!saveDialog_->Execute()) return false;
  std::string path = saveDialog_->FileName;
  if (!HasBoardSuffix(path)) {
    path += BoardSuffix;
    // The dialog asked about the name it was given, not this one.
    std::error_code ec;
    if (fs::exists(path, ec) &&
        Application->Ask(path + " already exists.\nDo you want to replace it?",
                         {"Replace", "Cancel"}) != 0) {
      return false;
    }
  }
  return WriteTo(path);
}

bool BoardKeeper::AskToSaveChanges() {
  if (!saved_ || ReadWindow() == *saved_) return true;
  switch (Application->Ask("Save changes to the board?", {"Save", "Discard", "Cancel"})) {
    case 0:
      return WriteTo(path_);
    case 1:
      return true;
    default:
      return false;
  }
}

void BoardKeeper::Load() {
  if (!AskToSaveChanges()) return;
  loadDialog_->FileName = path_;
  loadDialog_->InitialDir = path_.empty() ? std::string() : FolderOf(path_);
  if (!loadDialog_->Execute()) return;
  // Asked already: a Discard above must not be asked again.
  ReadAndApply(loadDialog_->FileName);
}

void BoardKeeper::OpenAtStart(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  pending_ = ec ? path : absolute.lexically_normal().string();
}

void BoardKeeper::LoadPending() {
  if (pending_.empty()) return;
  const std::string path = std::move(pending_);
  pending_.clear();
  window_.OpenBoard(path);
}

bool BoardKeeper::LoadFile(const std::string& path) {
  return AskToSaveChanges() && ReadAndApply(path);
}

bool BoardKeeper::ReadAndApply(const std::string& path) {
  BoardError error;
  const std::optional<LoadedBoard> board = ReadBoardFile(path, &error);
  if (!board) {
    Application->ShowWarning(
        "Jingler - Board Not Loaded",
        "The board\n" + path + "\ncannot be loaded: " + error.Text() + ".\nNothing was changed.");
    return false;
  }
  const bool anySound = std::any_of(Slots.begin(), Slots.end(),
                                    [](const SoundSlot& s) { return !s.WavePath.empty(); });
  if (anySound && ConfClear->ShowModal() != mrOk) return false;

  // The previous board's loads, its progress and its box if still due are
  // no news now.
  ++board_;
  progress_->Finish();
  loading_ = false;
  cancelled_ = false;
  failures_.clear();
  notes_ = board->Notes;
  Apply(board->Setup, board->WaveProblems);
  Remember(path);
  guard_.Remember(path, board->Stamp);
  window_.ShowSlotStates();
  if (loading_) {
    progressTimer_->SetInterval(progressAfterMs_);
  } else {
    ShowLoadBox();
  }
  return true;
}

void BoardKeeper::Apply(const Board& board, const std::array<std::string, SlotCount>& problems) {
  // As Clear all: silence, loads under way cancelled and every old wave
  // freed before a new one loads, so that the peak is the new board's; the
  // slots, loop boxes and timed loop as at start-up.
  window_.ClearAllSlots();
  window_.ConfigureMixer(board.Rate, board.Channels);
  // The settings dialog shows what is in force, so that OK there keeps it.
  MixerSet->ShowSettings(board.Rate, board.Channels);
  // Before the waves load: each takes its slot's level as it lands.
  for (int i = 0; i < SlotCount; ++i) {
    SetSlotLevel(i, board.Slots[i].LevelDb);
    SetSlotFadeMs(i, board.Slots[i].FadeMs);
  }
  SetMasterLevel(board.MasterDb);
  SetFadeAllMs(board.FadeAllMs);
  SetLimiterOn(board.Limiter);
  // A device this computer does not have plays on the default; the load's
  // box says so once (when the outputs have heard from the server yet).
  ChooseOutputDevice(board.OutputDevice);
  ChooseCueDevice(board.CueOn, board.CueDevice);
  const std::vector<PlaybackDevice> devices = PlaybackDevices();
  const auto missing = [&](const std::string& name) {
    return !name.empty() && PlaybackDevicesVersion() != 0 &&
           std::none_of(devices.begin(), devices.end(),
                        [&](const PlaybackDevice& d) { return d.Name == name; });
  };
  if (missing(board.OutputDevice))
    notes_.push_back("The output device \"" + board.OutputDevice +
                     "\" is not on this computer; the default device plays instead.");
  if (board.CueOn && missing(board.CueDevice))
    notes_.push_back("The cue output device \"" + board.CueDevice +
                     "\" is not on this computer; the default device pre-listens instead.");

  std::vector<int> toLoad;
  for (int i = 0; i < SlotCount; ++i) {
    const BoardSlot& from = board.Slots[i];
    SoundSlot& slot = Slots[i];
    slot.WavePath = from.WavePath;
    slot.Play.Channel = from.Channel;
    slot.Play.Flags = from.Flags & BoardOptionFlags;
    window_.SetPlayCaption(i, from.Caption);
    // After the flags: checking the box takes the slot off the least
    // recently used channel.
    if (from.Loop) window_.SetSlotLoop(i, true);
    if (slot.WavePath.empty()) continue;
    if (problems[i].empty()) {
      toLoad.push_back(i);
    } else {
      failures_.push_back({i, slot.WavePath, problems[i]});
    }
  }
  window_.ChooseTimedSlot(board.TimedSlot);
  window_.SetLoopDelayTenths(board.LoopDelayMs / 100);

  LoadWaves(toLoad);
}

void BoardKeeper::LoadWaves(const std::vector<int>& which) {
  if (which.empty()) return;
  loading_ = true;
  const uint32_t board = board_;
  // Ends may come inside this call (a load that cannot start), before
  // request_ is set: LoadEnded then clears loading_ and the request is over.
  const SlotLoadRequest request =
      LoadSlots(which, [this, board](const SlotLoadEnd& end) { LoadEnded(board, end); });
  request_ = loading_ ? request : 0;
  window_.LoadsBegan(which);
}

void BoardKeeper::LoadEnded(uint32_t board, const SlotLoadEnd& end) {
  if (board != board_) return;
  window_.ShowSlotStates();
  if (end.Outcome == SlotLoadOutcome::Failed) failures_.push_back(end.Failure);
  // Cancelled by the operator here: told. Cancelled because the slot was
  // edited or cleared meanwhile: the operator knows.
  if (end.Outcome == SlotLoadOutcome::Cancelled && cancelled_)
    failures_.push_back({end.Slot, Slots[end.Slot].WavePath, CancelledReason});
  if (!end.RequestDone) return;
  loading_ = false;
  request_ = 0;
  progressTimer_->SetInterval(0);
  // The dialog goes at once; the box follows from the message loop.
  progress_->Finish();
  PostMessage(window_.Window().Handle(), BoardLoadedMessage, static_cast<uint16_t>(board), 0);
}

void BoardKeeper::ShowProgressIfLoading() {
  progressTimer_->SetInterval(0);
  if (!loading_ || progress_->Started()) return;
  const SlotLoadRequest request = request_;
  const uint32_t board = board_;
  // Shown without a modal run: the window goes on taking keys and clicks,
  // and a slot whose wave has landed plays meanwhile.
  progress_->OnEnd = [this, request, board](int result) {
    // Finished: the last end has posted the box already.
    if (board != board_ || result == mrOk) return;
    // What has landed stays; the rest ends here, inside the cancel, and the
    // box is posted with the request's last end.
    cancelled_ = true;
    if (loading_) CancelSlotLoads(request);
  };
  progress_->Start([this, request] {
    const SlotLoadProgress now = RequestProgress(request);
    progress_->Text->SetCaption("Loading " + Name() + ": " + std::to_string(now.Ended) + " of " +
                                std::to_string(now.Slots) + " slots done");
    return now.Fraction;
  });
}

void BoardKeeper::BoardLoaded(TMessage& message) {
  if (message.WParam == static_cast<uint16_t>(board_) && !loading_) ShowLoadBox();
}

void BoardKeeper::ShowLoadBox() {
  std::vector<WaveLoadFailure> failures;
  failures.swap(failures_);
  std::vector<std::string> notes;
  notes.swap(notes_);
  std::sort(failures.begin(), failures.end(),
            [](const WaveLoadFailure& a, const WaveLoadFailure& b) { return a.Slot < b.Slot; });
  const std::string text = BoardLoadMessage(Name(), failures, notes);
  if (!text.empty()) Application->ShowWarning("Jingler - Board Loaded With Problems", text);
}
