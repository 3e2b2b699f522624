// Where one load's bytes are: an open descriptor, read with pread, or an
// image of the whole file in memory. Read-only and positionless, so every
// reader of one load (one per worker) shares it.
#pragma once

#include <cstdint>

#include "LoadControl.h"

namespace mixcore {

class WaveSource {
 public:
  // `fd` stays open and owned by the caller for the source's life.
  static WaveSource OfDescriptor(int fd, int64_t length, LoadControl* control);
  static WaveSource OfImage(const void* bytes, int64_t length, LoadControl* control);

  int64_t Length() const { return length_; }
  // Copies up to `count` bytes from offset `at` into `buffer`; returns how
  // many, 0 at the end or on a read error. Adds them to the caller's count
  // of bytes read, if one watches. Any thread.
  int64_t Read(void* buffer, int64_t count, int64_t at) const;

 private:
  WaveSource(int fd, const unsigned char* bytes, int64_t length, LoadControl* control)
      : fd_(fd), bytes_(bytes), length_(length), control_(control) {}
  void CountRead(int64_t bytes) const;

  int fd_;
  const unsigned char* bytes_;
  int64_t length_;
  LoadControl* control_;
};

}  // namespace mixcore
