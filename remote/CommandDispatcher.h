// Carries a remote command out on the window, where the matching key or
// click would be taken, and says what became of it. UI thread.
//
// The rules, as for the keys and clicks themselves:
//  - QUIET! always acts, whatever dialog is open: it is the panic;
//  - plays and loop boxes are refused while an editing dialog is open, and
//    act under one that only shows something (the about box, help);
//  - the safety lock lets plays and QUIET! through and refuses the loop
//    boxes, which it disables;
//  - asking for the slots' states is always answered.
#pragma once

#include <string>

#include "RemoteCommand.h"
#include "RemoteTarget.h"

struct DispatchOutcome {
  enum Kind : uint8_t { CarriedOut, Refused } What = CarriedOut;
  std::string Reason;  // for Refused: one line, for the operator

  bool operator==(const DispatchOutcome&) const = default;
};

DispatchOutcome DispatchCommand(const RemoteCommand& command, RemoteTarget& target);

// The slots and the lock as `target` shows them now.
StateReport ReadStateReport(const RemoteTarget& target);
