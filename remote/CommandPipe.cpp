#include "CommandPipe.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

// Writes of at most PIPE_BUF bytes are whole: several threads may post, and
// the reader never sees half a record.
static_assert(sizeof(CommandEnvelope) <= PIPE_BUF);

CommandPipe::CommandPipe() {
  if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) ends_[0] = ends_[1] = -1;
}

CommandPipe::~CommandPipe() {
  if (!Valid()) return;
  // Connections still waiting learn that their command was not carried out.
  CommandEnvelope left[16];
  size_t n;
  while ((n = Take(left, 16)) > 0)
    for (size_t i = 0; i < n; ++i)
      if (left[i].ReplyFd >= 0) ::close(left[i].ReplyFd);
  ::close(ends_[0]);
  ::close(ends_[1]);
}

bool CommandPipe::Post(const CommandEnvelope& envelope) {
  if (!Valid()) return false;
  ssize_t n;
  do {
    n = ::write(ends_[1], &envelope, sizeof envelope);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof envelope);
}

size_t CommandPipe::Take(CommandEnvelope* out, size_t max) {
  if (!Valid()) return 0;
  ssize_t n;
  do {
    n = ::read(ends_[0], out, max * sizeof *out);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? static_cast<size_t>(n) / sizeof *out : 0;
}
