#include "CommandDispatcher.h"

DispatchOutcome DispatchCommand(const RemoteCommand& command, RemoteTarget& target) {
  if (command.Kind == CommandKind::State || command.Kind == CommandKind::Subscribe) return {};
  if (command.Kind != CommandKind::Quiet && target.EditingDialogOpen())
    return {DispatchOutcome::Refused, "a dialog is open in Jingler"};
  switch (command.Kind) {
    case CommandKind::Play:
      target.PressSlot(command.Slot);
      break;
    case CommandKind::Quiet:
      target.PressQuiet();
      break;
    case CommandKind::Loop:
      if (target.Locked()) return {DispatchOutcome::Refused, "the safety lock is on"};
      if (!target.SetLoopBox(command.Slot, command.On))
        return {DispatchOutcome::Refused, "the loop box is disabled"};
      break;
    // Riding levels is part of playing a show: the lock allows them, as it
    // allows plays.
    case CommandKind::Level:
      target.SetLevel(command.Slot, command.Db);
      break;
    case CommandKind::Master:
      target.SetMaster(command.Db);
      break;
    case CommandKind::Fade:
      target.Fade(command.Slot);
      break;
    case CommandKind::FadeAll:
      target.FadeAll();
      break;
    // Pre-listening is heard on the cue output alone, and choosing where
    // the sound goes is the operator's as riding levels is: the lock
    // allows both.
    case CommandKind::Output:
      if (!target.ChooseOutput(command.Name))
        return {DispatchOutcome::Refused, "that is no device's name"};
      break;
    case CommandKind::Pfl:
      target.Pfl(command.Slot);
      break;
    case CommandKind::State:
    case CommandKind::Subscribe:
      break;
  }
  return {};
}

StateReport ReadStateReport(const RemoteTarget& target) {
  StateReport report;
  for (int i = 0; i < RemoteSlotCount; ++i) report.Slots[i] = target.Slot(i);
  report.Locked = target.Locked();
  report.Outputs = target.Outputs();
  return report;
}
