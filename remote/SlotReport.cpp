/*
 * Gives slot states their words and compares whole reports. Subscribers::Due uses SameState to see
 * whether there is news and AnySounding to see whether the time left is running.
 */
#include "SlotReport.h"

const char* RemoteSlotStateName(RemoteSlotState state) {
  switch (state) {
    case RemoteSlotState::Idle:
      return "idle";
    case RemoteSlotState::Playing:
      return "playing";
    case RemoteSlotState::Looping:
      return "looping";
    case RemoteSlotState::Timed:
      return "timed";
    case RemoteSlotState::Missing:
      return "missing";
    case RemoteSlotState::Empty:
      return "empty";
    case RemoteSlotState::Loading:
      return "loading";
  }
  // Reached only by a value outside the enumerators.
  return "empty";
}

bool StateReport::SameState(const StateReport& other) const {
  // Only the lock, the outputs and what SlotReport::SameState compares count here; a report
  // differing just in SecondsLeft is the same state.
  if (Locked != other.Locked || !(Outputs == other.Outputs)) return false;
  for (size_t i = 0; i < Slots.size(); ++i)
    if (!Slots[i].SameState(other.Slots[i])) return false;
  return true;
}

bool StateReport::AnySounding() const {
  for (const SlotReport& slot : Slots)
    if (slot.Sounding) return true;
  return false;
}
