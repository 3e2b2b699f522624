/*
 * Run seeks if needed, then loops reading a block of floats and sending it down one of two routes.
 * With equal rates the kept part of the block is rounded straight into the chunks; otherwise the
 * block is made finite, mapped if it must lose channels, and pushed through the resampler, which
 * calls back into Keep. Both routes ask Window which output frames to keep and then advance
 * produced_, so blocks must arrive in order. After the last block the resampler is flushed, which
 * may still yield kept frames.
 */
#include "StretchConverter.h"

#include <algorithm>
#include <cstring>

#include "SampleConvert.h"

namespace mixcore {
namespace {

// Samples (all channels) decoded per block: the block buffers stay this
// small whatever the file's channel count.
constexpr size_t kBlockSamples = 32768;

}  // namespace

StretchConverter::StretchConverter(SNDFILE* file, const ConvertFormat& format,
                                   const Stretch& stretch, int64_t claimedFrames,
                                   PassBudget& budget, SampleChunks& out)
    : file_(file),
      format_(format),
      stretch_(stretch),
      budget_(budget),
      out_(out),
      position_(stretch.readFrom) {
  // Exact when both ends lie on shared grid frames: at 44100 to 48000, a lead-in of 4116 input
  // frames becomes 4480 output frames to drop.
  skip_ =
      static_cast<uint64_t>(stretch.keepFrom - stretch.readFrom) * format.outRate / format.inRate;
  // An open end becomes UINT64_MAX, so the min in Window never trims.
  end_ = stretch.keepTo < 0 ? UINT64_MAX
                            : skip_ + static_cast<uint64_t>(stretch.keepTo - stretch.keepFrom) *
                                          format.outRate / format.inRate;
  const size_t blockFrames = BlockFrames(claimedFrames);
  input_.resize(blockFrames * static_cast<size_t>(format.inChannels));
}

// A short file needs no more than its own length of block (the planned
// count may only shrink a buffer, never grow one).
size_t StretchConverter::BlockFrames(int64_t claimedFrames) const {
  const int64_t length =
      (stretch_.readTo >= 0 ? stretch_.readTo : std::max<int64_t>(claimedFrames, 0)) -
      stretch_.readFrom;
  // Six channels give 5461 frames; the floor of one keeps the block from being empty when channels
  // outnumber kBlockSamples.
  const size_t cap = std::max<size_t>(1, kBlockSamples / static_cast<size_t>(format_.inChannels));
  if (length <= 0) return cap;
  return std::min<size_t>(static_cast<size_t>(std::max<int64_t>(length, 256)), cap);
}

PassResult StretchConverter::Run() {
  if ((stretch_.readFrom > 0 || stretch_.seek) &&
      sf_seek(file_, stretch_.readFrom, SEEK_SET) != stretch_.readFrom)
    return PassResult::CutShort;
  // mapped_ stays empty unless the resampler takes fewer channels than the file has; ConvertBlock
  // tests that emptiness to pick its input.
  if (format_.inRate != format_.outRate) {
    resampler_ = Resampler::Create(format_.inRate, format_.outRate,
                                   static_cast<unsigned>(format_.midChannels));
    if (!resampler_) return PassResult::Failed;
    if (format_.midChannels != format_.inChannels)
      mapped_.resize(input_.size() / static_cast<size_t>(format_.inChannels) *
                     static_cast<size_t>(format_.midChannels));
  }
  const PassResult result = ConvertBlocks();
  if (result != PassResult::Done) return result;
  // What the filter still holds.
  if (resampler_ && !resampler_->Drain(nullptr, 0, *this)) return PassResult::TooLarge;
  // Data that runs out in the trailing context, at or past keepTo, still counts as Done: the input
  // of the kept window was all read.
  if (stretch_.keepTo >= 0 && ended_ && position_ < stretch_.keepTo) return PassResult::CutShort;
  return PassResult::Done;
}

PassResult StretchConverter::ConvertBlocks() {
  const size_t blockFrames = input_.size() / static_cast<size_t>(format_.inChannels);
  for (;;) {
    sf_count_t want = static_cast<sf_count_t>(blockFrames);
    if (stretch_.readTo >= 0) want = std::min<sf_count_t>(want, stretch_.readTo - position_);
    if (want <= 0) return PassResult::Done;
    if (budget_.Cancelled()) return PassResult::Cancelled;
    const sf_count_t got = sf_readf_float(file_, input_.data(), want);
    if (got <= 0) {  // the end, or damage past which nothing is read
      ended_ = true;
      return PassResult::Done;
    }
    position_ += got;
    if (!ConvertBlock(static_cast<size_t>(got))) return PassResult::TooLarge;
  }
}

bool StretchConverter::ConvertBlock(size_t frames) {
  const size_t inCh = static_cast<size_t>(format_.inChannels);
  const size_t outCh = format_.outChannels;
  if (!resampler_) {
    if (!Window(frames)) return false;
    if (to_ > from_) {
      const size_t n = static_cast<size_t>(to_ - from_);
      MapToInt16(input_.data() + (from_ - produced_) * inCh, n, format_.inChannels,
                 out_.Room(n * outCh), format_.outChannels);
      out_.Commit(n * outCh);
    }
    produced_ += frames;
    return true;
  }
  // Done before mapping, since summing channels would let one NaN spoil the whole mixed frame.
  MakeFinite(input_.data(), frames * inCh);
  const float* in = input_.data();
  if (!mapped_.empty()) {
    MapChannels(input_.data(), frames, format_.inChannels, mapped_.data(), format_.midChannels);
    in = mapped_.data();
  }
  return resampler_->Drain(in, frames, *this);
}

bool StretchConverter::Window(size_t frames) {
  // Only kept frames are charged to the budget, so context read by two stretches counts once. With
  // produced_ 4096, frames 4096, skip_ 4480 and a later end_, 3712 frames stay, which is 7424
  // stereo samples.
  from_ = std::max(produced_, skip_);
  to_ = std::min(produced_ + frames, end_);
  if (to_ <= from_) return true;
  return budget_.Take((to_ - from_) * format_.outChannels);
}

// Keeps the part of `frames` resampled frames (mid channels) in the window.
bool StretchConverter::Keep(const int16_t* made, size_t frames) {
  if (!Window(frames)) return false;
  const size_t mid = static_cast<size_t>(format_.midChannels);
  const size_t outCh = format_.outChannels;
  if (to_ > from_) {
    const size_t n = static_cast<size_t>(to_ - from_);
    const int16_t* src = made + (from_ - produced_) * mid;
    int16_t* dst = out_.Room(n * outCh);
    if (mid == outCh) {
      std::memcpy(dst, src, n * outCh * sizeof(int16_t));
    } else {
      // This loop fits only one mid channel going to two outputs.
      for (size_t f = 0; f < n; ++f) dst[f * 2] = dst[f * 2 + 1] = src[f];
    }
    out_.Commit(n * outCh);
  }
  // Dropped frames count too, as the next window is measured from here.
  produced_ += frames;
  return true;
}

}  // namespace mixcore
