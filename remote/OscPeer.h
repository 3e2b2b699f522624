// A UDP sender's address as the socket layer gave it, kept as bytes so that
// no socket type shows outside the listener's own file.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

struct OscPeer {
  uint32_t Size = 0;                            // 0: none
  alignas(8) std::array<uint8_t, 128> Bytes{};  // as aligned as a sockaddr_storage

  bool operator==(const OscPeer& other) const {
    return Size == other.Size &&
           std::equal(Bytes.begin(), Bytes.begin() + Size, other.Bytes.begin());
  }
};
