#include "SlotLoads.h"

#include <array>
#include <map>
#include <string>
#include <utility>

#include "SlotLevels.h"
#include "SlotTable.h"
#include "mixer.h"

namespace {

// The load under way in each slot; load 0 = none.
struct SlotLoad {
  MixLoadHandle load = 0;
  SlotLoadRequest request = 0;
  // A load that keeps the slot's path and wave until it lands: the path it
  // loads, which the slot takes only then.
  bool keeps = false;
  std::string path;
};
std::array<SlotLoad, SlotCount> loads{};

struct Request {
  SlotLoadDone done;
  int slots = 0;
  int ended = 0;
};
// Requests stay once done, for RequestProgress; their callbacks go.
std::map<SlotLoadRequest, Request> requests;
SlotLoadRequest lastRequest = 0;

// Tells slot `end.Slot`'s request of its end; the slot's load entry is
// already cleared.
void Tell(SlotLoadRequest id, SlotLoadEnd end) {
  const auto it = requests.find(id);
  if (it == requests.end()) return;
  Request& request = it->second;
  ++request.ended;
  end.RequestDone = request.ended >= request.slots;
  // Copied: the callback may start or cancel loads, and the request's own
  // entry lets go of it once done.
  SlotLoadDone done = request.done;
  if (end.RequestDone) request.done = nullptr;
  if (done) done(end);
}

void OnLoadEnd(void*, const MixLoadEnd* end) {
  for (int i = 0; i < SlotCount; ++i) {
    if (loads[i].load != end->Load) continue;
    const SlotLoad load = std::move(loads[i]);
    loads[i] = {};
    SoundSlot& slot = Slots[i];
    SlotLoadEnd told;
    told.Slot = i;
    if (end->Wave == 0) {
      told.Outcome = SlotLoadOutcome::Failed;
      told.Failure = {i, load.keeps ? load.path : slot.WavePath,
                      end->Error != nullptr ? end->Error : ""};
      if (!load.keeps) slot.Play.Wave = 0;
    } else {
      // The old wave goes only now that a new one has come to take its place.
      if (load.keeps) {
        MixFreeWave(slot.Play.Session, slot.Play.Wave);
        slot.WavePath = load.path;
      }
      slot.Play.Wave = end->Wave;
      ApplySlotLevel(i);
    }
    Tell(load.request, std::move(told));
    return;
  }
  // A wave no slot waits for any more has no holder: let it go at once.
  if (end->Wave != 0) MixFreeWave(end->Session, end->Wave);
}

}  // namespace

SlotLoadRequest LoadSlots(const std::vector<int>& slots, SlotLoadDone done) {
  if (slots.empty()) return 0;
  MixSetLoadSink(OnLoadEnd, nullptr);
  const SlotLoadRequest id = ++lastRequest;
  requests[id] = Request{std::move(done), static_cast<int>(slots.size()), 0};
  for (const int i : slots) {
    CancelSlotLoad(i);
    SoundSlot& slot = Slots[i];
    WaveFileName = slot.WavePath;
    slot.Play.Wave = 0;
    slot.Play.Session = MixSession;
    const MixLoadHandle load = MixBeginLoad(MixSession, WaveFileName.c_str(), OpenFromFile);
    if (load != 0) {
      loads[i] = {load, id, false, {}};
    } else {
      SlotLoadEnd end;
      end.Slot = i;
      end.Outcome = SlotLoadOutcome::Failed;
      end.Failure = {i, slot.WavePath, MixLastOpenError()};
      Tell(id, std::move(end));
    }
  }
  return id;
}

SlotLoadRequest LoadSlotKeeping(int slot, const std::string& path, SlotLoadDone done) {
  MixSetLoadSink(OnLoadEnd, nullptr);
  CancelSlotLoad(slot);
  const SlotLoadRequest id = ++lastRequest;
  requests[id] = Request{std::move(done), 1, 0};
  WaveFileName = path;
  const MixLoadHandle load = MixBeginLoad(MixSession, WaveFileName.c_str(), OpenFromFile);
  if (load != 0) {
    loads[slot] = {load, id, true, path};
  } else {
    SlotLoadEnd end;
    end.Slot = slot;
    end.Outcome = SlotLoadOutcome::Failed;
    end.Failure = {slot, path, MixLastOpenError()};
    Tell(id, std::move(end));
  }
  return id;
}

bool SlotLoading(int slot) { return loads[slot].load != 0; }

bool SlotLoadKeepsWave(int slot) { return loads[slot].load != 0 && loads[slot].keeps; }

void CancelSlotLoad(int slot) {
  const SlotLoad load = loads[slot];
  if (load.load == 0) return;
  loads[slot] = {};
  MixCancelLoad(load.load);
  SlotLoadEnd end;
  end.Slot = slot;
  end.Outcome = SlotLoadOutcome::Cancelled;
  Tell(load.request, std::move(end));
}

void CancelSlotLoads(SlotLoadRequest request) {
  for (int i = 0; i < SlotCount; ++i)
    if (loads[i].load != 0 && loads[i].request == request) CancelSlotLoad(i);
}

void CancelAllSlotLoads() {
  for (int i = 0; i < SlotCount; ++i) CancelSlotLoad(i);
}

double SlotLoadFraction(int slot) {
  uint64_t done = 0;
  uint64_t total = 0;
  // A total of 0 would divide by zero, so it is answered as "cannot tell".
  if (loads[slot].load == 0 || !MixLoadProgress(loads[slot].load, &done, &total) || total == 0)
    return -1.0;
  return done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
}

SlotLoadProgress RequestProgress(SlotLoadRequest id) {
  SlotLoadProgress progress;
  const auto it = requests.find(id);
  if (it == requests.end()) return progress;
  progress.Slots = it->second.slots;
  progress.Ended = it->second.ended;
  // With four slots, one ended and one half read, the sum is 1.5 and Fraction 0.375; a load that
  // cannot tell adds nothing.
  double sum = progress.Ended;
  bool told = progress.Ended > 0;
  for (int i = 0; i < SlotCount; ++i) {
    if (loads[i].load == 0 || loads[i].request != id) continue;
    if (const double f = SlotLoadFraction(i); f >= 0) {
      sum += f;
      told = true;
    }
  }
  if (told && progress.Slots > 0) progress.Fraction = sum / progress.Slots;
  return progress;
}
