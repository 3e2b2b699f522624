// Hands commands from the listener threads to the UI thread, as the signal
// pipe hands it signals: fixed-size records through a non-blocking pipe
// whose read end the UI thread's message loop watches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "OscPeer.h"
#include "RemoteCommand.h"

struct CommandEnvelope {
  RemoteCommand Command;
  enum Origin : uint8_t { Osc, Control } From = Osc;
  // Control: the connection that waits for the answer; whoever takes the
  // envelope writes the answer and closes it.
  int32_t ReplyFd = -1;
  // Control: the steady clock's time (ns) after which the client no longer
  // waits, and the command is not to be carried out.
  int64_t DeadlineNs = 0;
  // Osc: where answers to State and Subscribe go.
  OscPeer Peer;
};

static_assert(std::is_trivially_copyable_v<CommandEnvelope>, "envelopes cross the pipe as bytes");

class CommandPipe {
 public:
  // Without a pipe (no file descriptors left) Valid() is false, nothing
  // can be posted and nothing is taken.
  CommandPipe();
  ~CommandPipe();
  CommandPipe(const CommandPipe&) = delete;
  CommandPipe& operator=(const CommandPipe&) = delete;

  bool Valid() const { return ends_[0] >= 0; }
  // Readable while envelopes wait. For the UI thread's message loop.
  int ReadFd() const { return ends_[0]; }

  // Any thread; never blocks. False when the pipe is full (the UI thread is
  // that far behind): the envelope is not sent.
  bool Post(const CommandEnvelope& envelope);

  // UI thread. Takes at most `max` waiting envelopes into `out`; returns
  // how many.
  size_t Take(CommandEnvelope* out, size_t max);

 private:
  int ends_[2] = {-1, -1};
};
