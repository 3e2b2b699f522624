// The converted samples of one pass, gathered chunk by chunk: growing never
// moves what is there, and the whole is copied once into the result, so a
// load peaks near twice its result whatever its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixcore {

class SampleChunks {
 public:
  // Room for `count` samples right after the last one, valid until the
  // next call.
  int16_t* Room(size_t count);
  // Keeps `count` samples written into the last Room.
  void Commit(size_t count) {
    chunks_.back().used += count;
    size_ += count;
  }
  uint64_t Size() const { return size_; }
  // Appends everything to `out`, freeing each chunk once copied.
  void MoveInto(std::vector<int16_t>& out);

 private:
  // Chunks start small for small files and grow with what is there, up to
  // this many samples.
  static constexpr size_t kFirstChunkSamples = size_t{1} << 14;
  static constexpr size_t kChunkSamples = size_t{1} << 20;

  struct Chunk {
    std::unique_ptr<int16_t[]> data;
    size_t used;
    size_t capacity;
  };
  std::vector<Chunk> chunks_;
  uint64_t size_ = 0;
};

}  // namespace mixcore
