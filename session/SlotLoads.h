// Slots' waves loaded in the background, so that the UI thread never waits
// for a disk: a request names slots, their loads run side by side on the
// mixer's load threads, and each slot's end comes back on the UI thread,
// from the mixer's notice delivery (MixDeliverNotices), as data.
//
// While a slot's load is under way its Play.Wave is 0: a press plays
// nothing, as for a slot without a wave. When the load ends, Play.Wave
// becomes the loaded wave (or stays 0 when the file could not be used) and
// only then is the request's callback told. A load that is cancelled lands
// nothing: no wave of it ever reaches a slot.
//
// All routines: UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A slot whose wave file could not be loaded, and why, in the mixer
// library's words.
struct WaveLoadFailure {
  int Slot = 0;
  std::string Path;
  std::string Reason;
};

enum class SlotLoadOutcome { Loaded, Failed, Cancelled };

// One slot's end, as its request's callback is told.
struct SlotLoadEnd {
  int Slot = 0;
  SlotLoadOutcome Outcome = SlotLoadOutcome::Loaded;
  WaveLoadFailure Failure;   // when Failed
  bool RequestDone = false;  // no slot of the request is loading any more
};

using SlotLoadRequest = uint32_t;  // 0 = none
using SlotLoadDone = std::function<void(const SlotLoadEnd& end)>;

// Starts loading each named slot's WavePath into the session in force (the
// slots must have a path; the caller has freed their previous waves, as the
// mixer calls' order requires). At once, for each: a load of the slot under way
// is cancelled (its request is told so), WaveFileName takes the path,
// Play.Wave becomes 0 and Play.Session MixSession. Every slot named ends
// exactly once: Loaded, Failed or Cancelled. `done` may run inside this call
// (a load that cannot start) and inside the cancelling calls below, so it
// must not run a modal loop: post what is to be shown instead. Returns the
// request, 0 when `slots` is empty.
SlotLoadRequest LoadSlots(const std::vector<int>& slots, SlotLoadDone done);

// Starts loading `path` for slot `slot` while the slot keeps its WavePath
// and wave, which go on playing: a load of the slot under way is cancelled
// first. Loaded, the slot's old wave is freed and the slot takes `path` and
// the new wave; failed or cancelled, the slot stays as it was, and a
// failure names `path`. `done` as for LoadSlots; one slot, one request.
SlotLoadRequest LoadSlotKeeping(int slot, const std::string& path, SlotLoadDone done);

// A load of slot `slot` is under way.
bool SlotLoading(int slot);
// The load under way in slot `slot` keeps the slot's wave until it lands
// (LoadSlotKeeping).
bool SlotLoadKeepsWave(int slot);

// Cancels slot `slot`'s load under way, if any: no wave lands in the slot,
// and its request is told Cancelled.
void CancelSlotLoad(int slot);
// Cancels what of `request` is still loading; slots that have loaded keep
// their waves.
void CancelSlotLoads(SlotLoadRequest request);
// Cancels every slot's load under way.
void CancelAllSlotLoads();

// How far a request has got.
struct SlotLoadProgress {
  int Slots = 0;  // named in the request
  int Ended = 0;  // of them, ended: loaded, failed or cancelled
  // 0 to 1 over the request's slots, an ended slot counting whole and a
  // loading one by how much of its file has been read; -1 while no load
  // under way can tell and none has ended.
  double Fraction = -1.0;
};
SlotLoadProgress RequestProgress(SlotLoadRequest request);

// How much of slot `slot`'s file its load has read, 0 to 1; -1 when the
// slot is not loading or its load cannot tell (yet).
double SlotLoadFraction(int slot);
