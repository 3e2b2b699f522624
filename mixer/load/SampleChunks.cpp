/*
 * Hands out write space at the tail of the newest chunk; only a following Commit makes those
 * samples count.
 */
#include "SampleChunks.h"

#include <algorithm>

namespace mixcore {

int16_t* SampleChunks::Room(size_t count) {
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < count) {
    const size_t grown =
        static_cast<size_t>(std::clamp<uint64_t>(size_, kFirstChunkSamples, kChunkSamples));
    // A request above the usual size sets the capacity itself: with nothing kept yet, 20000
    // samples get 20000, not 16384.
    const size_t capacity = std::max(grown, count);
    chunks_.push_back(Chunk{std::unique_ptr<int16_t[]>(new int16_t[capacity]), 0, capacity});
  }
  return chunks_.back().data.get() + chunks_.back().used;
}

void SampleChunks::MoveInto(std::vector<int16_t>& out) {
  for (Chunk& chunk : chunks_) {
    out.insert(out.end(), chunk.data.get(), chunk.data.get() + chunk.used);
    chunk.data.reset();
  }
  chunks_.clear();
  size_ = 0;
}

}  // namespace mixcore
