// The UI thread's side of remote control: takes the commands the listeners
// posted, carries them out on the window through CommandDispatcher, answers
// them, and keeps the subscribers told. UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "CommandPipe.h"
#include "OscPeer.h"
#include "RemoteTarget.h"
#include "Subscribers.h"

class RemoteHub {
 public:
  using Clock = std::chrono::steady_clock;
  // Sends one OSC datagram to a peer (OscListener::Send in the program).
  using OscSender = std::function<void(const OscPeer&, const std::vector<uint8_t>&)>;

  // Commands carried out per wake-up of the message loop: the loop handles
  // the operator's own input between two batches, so that a flood of
  // commands delays it by one batch at most.
  static constexpr size_t CommandsPerWake = 8;

  RemoteHub(CommandPipe& pipe, OscSender send);

  // Carries out at most CommandsPerWake of the waiting commands (the pipe
  // stays readable while more wait). The subscribers hear of what changed
  // from the caller's NotifySubscribers, which follows every wake-up.
  void HandlePending(RemoteTarget& target, Clock::time_point now);

  // Sends the subscribers the state when it is due and ends the leases that
  // ran out. True while any subscriber remains (the caller then calls this
  // again within Subscribers::MinGap).
  bool NotifySubscribers(const RemoteTarget& target, Clock::time_point now);

 private:
  void Handle(const CommandEnvelope& envelope, RemoteTarget& target, Clock::time_point now);
  void SendState(const OscPeer& to, const StateReport& report);

  CommandPipe& pipe_;
  OscSender send_;
  Subscribers subscribers_;
};
