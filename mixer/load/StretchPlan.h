// How a load is cut into stretches that workers convert side by side, and
// how many workers take them.
//
// Each stretch starts on a frame where the input and output sample grids
// meet and is converted with enough of its neighbours around it that the
// resampler's filter sees the same signal as in one pass, so the joins are
// not heard (within one least significant bit of a single pass). A plan of
// one stretch is a single pass over the whole file.
#pragma once

#include <cstdint>
#include <vector>

namespace mixcore {

// What one pass converts: input frames [readFrom, readTo) are decoded and
// resampled (readTo < 0: to the end of the data); of the result, the frames
// that belong to input [keepFrom, keepTo) are kept (keepTo < 0: all to the
// end). readFrom and keepFrom lie on frames where both sample grids meet.
struct Stretch {
  int64_t readFrom = 0;
  int64_t keepFrom = 0;
  int64_t keepTo = -1;
  int64_t readTo = -1;
  bool seek = false;  // the reader was used before: seek even to frame 0
};

class StretchPlan {
 public:
  struct Input {
    uint64_t frames;  // planned for (FrameBound)
    bool bounded;     // reading stops at `frames`
    bool splittable;  // seeks land exactly and the frame count is the header's own
    uint32_t inRate;
    uint32_t outRate;
    unsigned workers;  // 0: one per core the process may use, at most 8
    uint32_t stretchFrames;
  };

  explicit StretchPlan(const Input& input);

  const std::vector<Stretch>& Stretches() const { return stretches_; }
  // Workers to start; 1: a single pass on the caller's thread.
  unsigned Workers() const { return workers_; }

 private:
  void Split(const Input& input, uint64_t period, unsigned count);

  std::vector<Stretch> stretches_;
  unsigned workers_ = 1;
};

}  // namespace mixcore
