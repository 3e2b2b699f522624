#include "WaveLoader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace mixcore {
namespace {

constexpr size_t kBlockFrames = 16384;

std::string MiB(uint64_t bytes) {
  return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

std::string TooLarge(uint64_t bytes) {
  return "it is too large to hold in memory (" + MiB(bytes) + ")";
}

std::string SndfileReason(SNDFILE* file) {
  std::string reason = sf_strerror(file);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n')) reason.pop_back();
  return reason;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
struct SoxrDeleter {
  void operator()(soxr* resampler) const { soxr_delete(resampler); }
};

// Maps one block of `inChannels` interleaved frames to `outChannels`
// (outChannels <= inChannels). Stereo to mono averages; more channels keep
// the first as left and the second as right, and the rest go to both sides
// at half weight, with the weights of each side summing to one so that a
// sound present in every channel keeps its level.
void MapChannels(const float* in, size_t frames, int inChannels, float* out, int outChannels) {
  if (inChannels == outChannels) {
    std::copy(in, in + frames * inChannels, out);
    return;
  }
  if (outChannels == 1) {
    const float scale = 1.0f / static_cast<float>(inChannels);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < inChannels; ++c) sum += in[f * inChannels + c];
      out[f] = sum * scale;
    }
    return;
  }
  const float others = 0.5f;
  const float scale = 1.0f / (1.0f + others * static_cast<float>(inChannels - 2));
  for (size_t f = 0; f < frames; ++f) {
    const float* frame = in + f * inChannels;
    float shared = 0;
    for (int c = 2; c < inChannels; ++c) shared += frame[c];
    out[f * 2] = (frame[0] + others * shared) * scale;
    out[f * 2 + 1] = (frame[1] + others * shared) * scale;
  }
}

}  // namespace

WaveLoader::WaveLoader(uint32_t rate, uint16_t channels, uint64_t limitBytes)
    : rate_(rate), channels_(channels), limitBytes_(limitBytes) {}

bool WaveLoader::Load(const char* path, WaveData& wave, std::string& error) const {
  wave.samples.clear();
  wave.frames = 0;
  wave.channels = channels_;
  if (path == nullptr || *path == '\0') {
    error = "no file was named";
    return false;
  }
  // Non-blocking, so that a named pipe does not hang the open; only regular
  // files go on to the decoder.
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR)
      error = "the file does not exist";
    else if (code == EACCES)
      error = "it may not be read (permission denied)";
    else
      error = std::string("it cannot be opened: ") + std::strerror(code);
    return false;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    error = std::string("it cannot be opened: ") + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "it is a folder, not a file";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "it is not a regular file";
    return false;
  }
  if (status.st_size == 0) {
    error = "it is empty";
    return false;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE));
  if (!file) {
    error = "it is not a wave file libsndfile can read: " + SndfileReason(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "it is not a wave file libsndfile can read: it names no channels or rate";
    return false;
  }
  const int inChannels = info.channels;
  const int midChannels = std::min<int>(inChannels, channels_);
  const uint32_t inRate = static_cast<uint32_t>(info.samplerate);

  // The header's frame count only sizes the buffer and catches a wave that
  // is plainly too large; it is bounded by what a file of this size could
  // hold (no codec packs more than eight samples in a byte), so a lying
  // header neither refuses a small file nor reserves absurd memory.
  const uint64_t fileBound = static_cast<uint64_t>(status.st_size) * 8 / inChannels;
  const uint64_t claimed = std::min<uint64_t>(info.frames > 0 ? info.frames : 0, fileBound);
  const uint64_t expectedFrames = (claimed * rate_ + inRate - 1) / inRate;
  const uint64_t expectedBytes = expectedFrames * channels_ * sizeof(int16_t);
  if (expectedBytes > limitBytes_) {
    error = TooLarge(expectedBytes);
    return false;
  }
  const uint64_t limitSamples = limitBytes_ / sizeof(int16_t);
  std::vector<int16_t> samples;
  samples.reserve(std::min<uint64_t>((expectedFrames + 64) * channels_, limitSamples));

  std::unique_ptr<soxr, SoxrDeleter> resampler;
  if (inRate != rate_) {
    soxr_error_t soxrError = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler.reset(soxr_create(inRate, rate_, static_cast<unsigned>(midChannels), &soxrError, &io,
                                &quality, &runtime));
    if (!resampler) {
      error = std::string("its rate cannot be converted: ") + (soxrError ? soxrError : "unknown");
      return false;
    }
  }

  // Appends `frames` frames of `midChannels` floats as 16-bit samples in the
  // session's channel count (mono duplicated to stereo). False when the wave
  // outgrows the limit.
  auto emit = [&](const float* in, size_t frames) {
    const size_t start = samples.size();
    const size_t count = frames * channels_;
    if (start + count > limitSamples) return false;
    samples.resize(start + count);
    int16_t* out = samples.data() + start;
    const size_t step = static_cast<size_t>(midChannels);
    for (size_t f = 0; f < frames; ++f) {
      for (size_t c = 0; c < channels_; ++c) {
        const float v = in[f * step + (step == channels_ ? c : 0)] * 32768.0f;
        out[f * channels_ + c] =
            static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
      }
    }
    return true;
  };

  std::vector<float> input(kBlockFrames * inChannels);
  std::vector<float> mapped(kBlockFrames * midChannels);
  const size_t resampledCapacity = kBlockFrames * rate_ / inRate + 64;
  std::vector<float> resampled(resampledCapacity * midChannels);
  uint64_t producedBytes = 0;
  auto outgrown = [&] {
    error = TooLarge(std::max<uint64_t>(producedBytes, limitBytes_ + 1));
    return false;
  };

  for (;;) {
    const sf_count_t got = sf_readf_float(file.get(), input.data(), kBlockFrames);
    if (got <= 0) break;  // the end, or damage past which nothing is read
    const size_t frames = static_cast<size_t>(got);
    MapChannels(input.data(), frames, inChannels, mapped.data(), midChannels);
    if (!resampler) {
      producedBytes += frames * channels_ * sizeof(int16_t);
      if (!emit(mapped.data(), frames)) return outgrown();
      continue;
    }
    size_t offered = 0;
    while (offered < frames) {
      size_t used = 0;
      size_t made = 0;
      soxr_process(resampler.get(), mapped.data() + offered * midChannels, frames - offered, &used,
                   resampled.data(), resampledCapacity, &made);
      offered += used;
      producedBytes += made * channels_ * sizeof(int16_t);
      if (!emit(resampled.data(), made)) return outgrown();
      if (used == 0 && made == 0) break;
    }
  }
  if (resampler) {
    // Drain what the filter still holds.
    for (;;) {
      size_t made = 0;
      soxr_process(resampler.get(), nullptr, 0, nullptr, resampled.data(), resampledCapacity, &made);
      if (made == 0) break;
      producedBytes += made * channels_ * sizeof(int16_t);
      if (!emit(resampled.data(), made)) return outgrown();
    }
  }
  if (samples.empty()) {
    error = "it holds no sound";
    return false;
  }
  samples.shrink_to_fit();
  wave.frames = static_cast<uint32_t>(samples.size() / channels_);
  wave.samples = std::move(samples);
  error.clear();
  return true;
}

}  // namespace mixcore
