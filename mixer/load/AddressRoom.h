// Room in the address space, made sure of before a call into a library
// that does not check its own allocations (libsoxr, parts of libsndfile):
// with the address space all but used up, such a call crashes the process.
// Room well beyond what one takes is mapped and unmapped at once, never
// touched, so no memory is used and the loader's allocations are not
// counted up; without it memory has run out, as for any allocation of the
// loader's. The other loads take memory meanwhile, so room seen once says
// nothing of a later call: it is made sure of before each.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace mixcore {

inline constexpr size_t kAddressRoomBytes = size_t{16} << 20;

// Throws std::bad_alloc when there is not kAddressRoomBytes of room.
inline void MakeSureOfAddressRoom() {
  void* room = ::mmap(nullptr, kAddressRoomBytes, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  ::munmap(room, kAddressRoomBytes);
}

}  // namespace mixcore
