/*
 * Serves one load's bytes by offset, from memory when `bytes_` is set and through pread otherwise.
 * Both paths report what they delivered to CountRead, which moves the shared progress count.
 */
#include "WaveSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mixcore {

WaveSource WaveSource::OfDescriptor(int fd, int64_t length, LoadControl* control) {
  return WaveSource(fd, nullptr, length, control);
}

WaveSource WaveSource::OfImage(const void* bytes, int64_t length, LoadControl* control) {
  return WaveSource(-1, static_cast<const unsigned char*>(bytes), length, control);
}

int64_t WaveSource::Read(void* buffer, int64_t count, int64_t at) const {
  if (count <= 0 || at >= length_) return 0;
  if (bytes_ != nullptr) {
    // Cut to what is left: at offset 90 of 100 bytes, a request for 20 copies 10.
    const int64_t n = std::min(count, length_ - at);
    std::memcpy(buffer, bytes_ + at, static_cast<size_t>(n));
    CountRead(n);
    return n;
  }
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done,
                                static_cast<size_t>(count - done), at + done);
    // A signal that interrupted the call is no end of data, so the same range is asked for again.
    if (got < 0 && errno == EINTR) continue;
    // The end or an error keeps the bytes already read.
    if (got <= 0) break;
    done += got;
  }
  CountRead(done);
  return done;
}

// The count never passes the file's length, although stretches read their
// context twice.
void WaveSource::CountRead(int64_t bytes) const {
  if (control_ == nullptr || bytes <= 0) return;
  std::atomic<uint64_t>& done = control_->bytesDone;
  const uint64_t total = static_cast<uint64_t>(length_);
  uint64_t now = done.load(std::memory_order_relaxed);
  // A failed exchange reloads `now`, so another worker's addition is kept. From 90 of 100, adding
  // 20 stores 100.
  while (now < total &&
         !done.compare_exchange_weak(now, std::min(total, now + static_cast<uint64_t>(bytes)),
                                     std::memory_order_relaxed)) {
  }
}

}  // namespace mixcore
