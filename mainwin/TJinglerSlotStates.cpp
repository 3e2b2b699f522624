// What each slot row shows of its slot: the play button's progress, time
// left, tooltip, grey caption and accessible texts, refreshed by a timer
// while anything sounds, pauses or loads.
#include "TJingler.h"

#include <algorithm>

#include "SlotLoads.h"
#include "SlotProgress.h"
#include "SlotView.h"
#include "SlotWatch.h"

namespace {

// Progress refreshes: 34 ms keeps them under 30 a second.
constexpr uint32_t ProgressIntervalMs = 34;
// A play sounds from the next buffer the renderer mixes, which may be a
// device period or more away; the refresh goes on this many ticks (about
// half a second) of silence before it stops, so a fresh play is not missed.
constexpr int IdleTicksBeforeStop = 15;

// A load shows its progress once it has taken this long; a shorter one
// would only flash a bar.
constexpr std::chrono::milliseconds LoadProgressAfter{500};

// Slot i loads, and has no sound to play meanwhile.
bool LoadsWithoutSound(int i) {
  return SlotLoading(i) && !(SlotLoadKeepsWave(i) && Slots[i].Play.Wave != 0);
}

}  // namespace

void TJingler::WatchProgress() {
  idleTicks_ = 0;
  ProgressTimer->SetInterval(ProgressIntervalMs);
  PlayAskedFor();
}

void TJingler::ProgressTimerTimer(TObject*) {
  if (ShowSlotStates()) {
    idleTicks_ = 0;
  } else if (++idleTicks_ >= IdleTicksBeforeStop) {
    ProgressTimer->SetInterval(0);
  }
}

bool TJingler::ShowSlotStates() {
  const std::array<SlotProgress, SlotCount> progress = SlotProgress::Read();
  bool anySounding = false;
  for (int i = 0; i < SlotCount; ++i) {
    const SlotView view = ViewOf(i, progress[i]);
    const bool pausing = view.State == SlotState::TimedPause;
    // A pause counts down in the button too, so the refresh goes on.
    anySounding |= view.Progress.Sounding || pausing;
    TButton* play = PlayButton(i);
    play->SetProgress(pausing ? 0.0 : view.Progress.Fraction());
    play->SetProgressText(view.TimeLeft());
    play->SetHint(view.PlayHint());
    // Greyed while its file is missing or loads; set only on a change, so a
    // run that never loads a board keeps the button's own colour.
    const bool grey = view.State == SlotState::Missing || view.State == SlotState::Loading;
    if (grey != (play->Font().Color == clGrayText)) {
      TFont font = play->Font();
      font.Color = grey ? clGrayText : clBtnText;
      play->SetFont(font);
    }
    play->SetAccessibleName(view.PlayName());
    play->SetAccessibleDescription(view.PlayDescription());
    LoopBox(i)->SetAccessibleName(view.LoopName());
    anySounding |= ShowLoading(i);
  }
  return anySounding;
}

SlotView TJingler::ViewOf(int i, const SlotProgress& progress) const {
  const TColor colour = LoopBox(i)->Color();
  SlotView view;
  view.Slot = i;
  view.Caption = PlayButton(i)->Caption();
  const bool pausing = i == TimedSlot && TimedLoopOn && LoopTimer->Running();
  view.State = SlotView::StateOf(colour == clGreen, colour == clRed, progress.Sounding, pausing);
  view.Progress = progress;
  if (pausing) view.PauseLeftMs = LoopTimer->RemainingMs();
  if (Boards && Boards->Missing(i)) {
    view.State = SlotState::Missing;
    view.Path = Slots[i].WavePath;
  }
  // A slot that loads again is no longer missing its file, as far as anyone
  // knows yet. One that keeps its wave while a dropped file loads plays as
  // before, and shows it.
  if (LoadsWithoutSound(i)) view.State = SlotState::Loading;
  return view;
}

bool TJingler::ShowLoading(int i) {
  TButton* play = PlayButton(i);
  if (!LoadsWithoutSound(i)) return false;
  const bool longLoad = std::chrono::steady_clock::now() - loadBegan_[i] >= LoadProgressAfter;
  play->SetProgress(longLoad ? std::max(0.0, SlotLoadFraction(i)) : -1.0);
  return true;
}
