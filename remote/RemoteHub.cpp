/*
 * Carries commands from the pipe to the window and the results back to whoever asked.
 * HandlePending takes a batch and Handle passes each command to DispatchCommand; a Control
 * envelope is answered in words on its ReplyFd, while other senders get state messages if they
 * asked for them. NotifySubscribers sends the same messages to the lease holders when they are
 * due, so both paths end in SendState.
 */
#include "RemoteHub.h"

#include "CommandDispatcher.h"
#include "ControlServer.h"
#include "OscCodec.h"

RemoteHub::RemoteHub(CommandPipe& pipe, OscSender send) : pipe_(pipe), send_(std::move(send)) {}

void RemoteHub::HandlePending(RemoteTarget& target, Clock::time_point now) {
  CommandEnvelope batch[CommandsPerWake];
  const size_t n = pipe_.Take(batch, CommandsPerWake);
  for (size_t i = 0; i < n; ++i) Handle(batch[i], target, now);
}

void RemoteHub::Handle(const CommandEnvelope& envelope, RemoteTarget& target,
                       Clock::time_point now) {
  const RemoteCommand& command = envelope.Command;
  if (envelope.From == CommandEnvelope::Control &&
      !ControlServer::StillWaiting(envelope.ReplyFd, envelope.DeadlineNs)) {
    // The client has given up or is about to: it must not be done later
    // than the client was told.
    ControlServer::Answer(envelope.ReplyFd, "refused it came too late to be carried out");
    return;
  }
  const DispatchOutcome outcome = DispatchCommand(command, target);
  if (envelope.From == CommandEnvelope::Control) {
    ControlServer::Answer(envelope.ReplyFd, outcome.What == DispatchOutcome::CarriedOut
                                                ? "ok"
                                                : "refused " + outcome.Reason);
    return;
  }
  // A new subscriber is also sent the state at once, by the next test, and need not wait for a
  // change. That send leaves the record kept by Subscribers::Due alone.
  if (command.Kind == CommandKind::Subscribe) subscribers_.Subscribe(envelope.Peer, now);
  if (command.Kind == CommandKind::State || command.Kind == CommandKind::Subscribe)
    SendState(envelope.Peer, ReadStateReport(target));
}

bool RemoteHub::NotifySubscribers(const RemoteTarget& target, Clock::time_point now) {
  // Leases end first, so a peer whose time is up gets nothing, and the target is read only while a
  // subscriber remains.
  subscribers_.Expire(now);
  if (subscribers_.Empty()) return false;
  const StateReport report = ReadStateReport(target);
  // Due notes the report as sent when it returns true, so the sends must follow at once.
  if (subscribers_.Due(report, now))
    for (const OscPeer& peer : subscribers_.Peers()) SendState(peer, report);
  return true;
}

void RemoteHub::SendState(const OscPeer& to, const StateReport& report) {
  for (const std::vector<uint8_t>& message : StateMessages(report)) send_(to, message);
}
