// The one RIFF wave writer of the tests and fuzzers: an image built field
// by field, little-endian, so a test can make a header say what it likes
// (lying sizes, odd formats) where libsndfile would only write the truth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RiffWriter {
 public:
  // A RIFF/WAVE image up to the data chunk's size field, for plain 16-bit
  // PCM; `declaredDataBytes` goes into that size field and, plus 36, into
  // the RIFF size. The samples follow with Sample16.
  static RiffWriter Pcm16Header(uint32_t rate, uint16_t channels, uint32_t declaredDataBytes) {
    RiffWriter out;
    out.Tag("RIFF");
    out.U32(36 + declaredDataBytes);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(16);
    out.U16(1);  // PCM
    out.U16(channels);
    out.U32(rate);
    out.U32(rate * channels * 2u);
    out.U16(channels * 2u);
    out.U16(16);
    out.Tag("data");
    out.U32(declaredDataBytes);
    return out;
  }

  void Tag(const char* tag) { bytes_.insert(bytes_.end(), tag, tag + 4); }
  void U16(uint32_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Sample16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void Bytes(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  // Overwrites the 32-bit field at byte `at` (a size known only at the end).
  void Poke32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
