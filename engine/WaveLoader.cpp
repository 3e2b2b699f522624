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
#include <new>
#include <numeric>
#include <thread>
#include <vector>

namespace mixcore {
namespace {

constexpr size_t kBlockFrames = 16384;

std::string TooLarge(uint64_t bytes) {
  const uint64_t mib = (bytes + (uint64_t{1} << 20) - 1) >> 20;
  return "it is too large to hold in memory (" + std::to_string(mib) + " MiB)";
}

std::string SndfileReason() {
  std::string reason = sf_strerror(nullptr);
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

// One reader's view of the open file: its own position, reads by pread, so
// several decoders can share the descriptor without disturbing each other.
struct FileView {
  int fd;
  sf_count_t length;
  sf_count_t position = 0;
};

sf_count_t ViewLength(void* user) { return static_cast<FileView*>(user)->length; }

sf_count_t ViewSeek(sf_count_t offset, int whence, void* user) {
  auto* view = static_cast<FileView*>(user);
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to += view->position;
  if (whence == SEEK_END) to += view->length;
  if (to < 0) return -1;
  view->position = to;
  return to;
}

sf_count_t ViewRead(void* buffer, sf_count_t count, void* user) {
  auto* view = static_cast<FileView*>(user);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(view->fd, static_cast<char*>(buffer) + done,
                                static_cast<size_t>(count - done), view->position);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
    view->position += got;
  }
  return done;
}

sf_count_t ViewWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t ViewTell(void* user) { return static_cast<FileView*>(user)->position; }

SF_VIRTUAL_IO kViewIo = {ViewLength, ViewSeek, ViewRead, ViewWrite, ViewTell};

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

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

int16_t ToInt16(float v) {
  const float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::lrint(scaled));
}

// What one pass converts: input frames [readFrom, readTo) are decoded and
// resampled (readTo < 0: to the end of the data); of the result, the frames
// that belong to input [keepFrom, keepTo) are kept (keepTo < 0: all to the
// end). readFrom and keepFrom lie on frames where both sample grids meet.
struct Stretch {
  sf_count_t readFrom = 0;
  sf_count_t keepFrom = 0;
  sf_count_t keepTo = -1;
  sf_count_t readTo = -1;
};

struct Format {
  int inChannels;
  int midChannels;  // after mapping, before duplication to stereo
  uint32_t inRate;
  uint32_t outRate;
  uint16_t outChannels;
};

enum class PassResult { Done, CutShort, TooLarge, Failed };

// Converts one stretch into `out` (16-bit, session format). `limitSamples`
// bounds out's size. CutShort: the data ended before keepTo, and `out`
// holds what was there.
PassResult ConvertStretch(SNDFILE* file, const Format& format, const Stretch& stretch,
                          uint64_t limitSamples, std::vector<int16_t>& out) {
  if (stretch.readFrom > 0 && sf_seek(file, stretch.readFrom, SEEK_SET) != stretch.readFrom)
    return PassResult::CutShort;
  std::unique_ptr<soxr, SoxrDeleter> resampler;
  if (format.inRate != format.outRate) {
    soxr_error_t soxrError = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler.reset(soxr_create(format.inRate, format.outRate, static_cast<unsigned>(format.midChannels),
                                &soxrError, &io, &quality, &runtime));
    if (!resampler) return PassResult::Failed;
  }
  const uint64_t skip = static_cast<uint64_t>(stretch.keepFrom - stretch.readFrom) * format.outRate /
                        format.inRate;
  const uint64_t keep = stretch.keepTo < 0
                            ? UINT64_MAX
                            : static_cast<uint64_t>(stretch.keepTo - stretch.keepFrom) *
                                  format.outRate / format.inRate;
  uint64_t produced = 0;  // output frames made so far, kept or not
  const size_t mid = static_cast<size_t>(format.midChannels);
  const size_t outCh = format.outChannels;

  // Appends the part of `frames` frames that falls inside the kept window.
  auto emit = [&](const float* in, size_t frames) {
    const uint64_t from = std::max<uint64_t>(produced, skip);
    const uint64_t to = std::min<uint64_t>(produced + frames, skip + std::min(keep, UINT64_MAX - skip));
    if (to > from) {
      const size_t start = out.size();
      const size_t count = static_cast<size_t>(to - from) * outCh;
      if (start + count > limitSamples) return false;
      out.resize(start + count);
      int16_t* dst = out.data() + start;
      const float* src = in + (from - produced) * mid;
      const size_t n = static_cast<size_t>(to - from);
      if (mid == outCh) {
        for (size_t i = 0; i < n * outCh; ++i) dst[i] = ToInt16(src[i]);
      } else {
        for (size_t f = 0; f < n; ++f) dst[f * 2] = dst[f * 2 + 1] = ToInt16(src[f]);
      }
    }
    produced += frames;
    return true;
  };

  std::vector<float> input(kBlockFrames * format.inChannels);
  std::vector<float> mapped(kBlockFrames * mid);
  const size_t resampledCapacity = kBlockFrames * format.outRate / format.inRate + 64;
  std::vector<float> resampled(resampler ? resampledCapacity * mid : 0);

  sf_count_t position = stretch.readFrom;
  bool ended = false;  // the data ran out before readTo
  for (;;) {
    sf_count_t want = static_cast<sf_count_t>(kBlockFrames);
    if (stretch.readTo >= 0) want = std::min(want, stretch.readTo - position);
    if (want <= 0) break;
    const sf_count_t got = sf_readf_float(file, input.data(), want);
    if (got <= 0) {  // the end, or damage past which nothing is read
      ended = true;
      break;
    }
    position += got;
    const size_t frames = static_cast<size_t>(got);
    MapChannels(input.data(), frames, format.inChannels, mapped.data(), format.midChannels);
    if (!resampler) {
      if (!emit(mapped.data(), frames)) return PassResult::TooLarge;
      continue;
    }
    size_t offered = 0;
    while (offered < frames) {
      size_t used = 0;
      size_t made = 0;
      soxr_process(resampler.get(), mapped.data() + offered * mid, frames - offered, &used,
                   resampled.data(), resampledCapacity, &made);
      offered += used;
      if (!emit(resampled.data(), made)) return PassResult::TooLarge;
      if (used == 0 && made == 0) break;
    }
  }
  if (resampler) {
    // Drain what the filter still holds.
    for (;;) {
      size_t made = 0;
      soxr_process(resampler.get(), nullptr, 0, nullptr, resampled.data(), resampledCapacity, &made);
      if (made == 0) break;
      if (!emit(resampled.data(), made)) return PassResult::TooLarge;
    }
  }
  if (stretch.keepTo >= 0 && ended && position < stretch.keepTo) return PassResult::CutShort;
  return PassResult::Done;
}

}  // namespace

WaveLoader::WaveLoader(uint32_t rate, uint16_t channels) : WaveLoader(rate, channels, Options{}) {}

WaveLoader::WaveLoader(uint32_t rate, uint16_t channels, Options options)
    : rate_(rate), channels_(channels), options_(options) {}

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

  FileView mainView{fd.get(), status.st_size};
  SF_INFO info{};
  SndfilePtr file(sf_open_virtual(&kViewIo, SFM_READ, &info, &mainView));
  if (!file) {
    error = "it is not a wave file libsndfile can read: " + SndfileReason();
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "it is not a wave file libsndfile can read: it names no channels or rate";
    return false;
  }
  const Format format{info.channels, std::min<int>(info.channels, channels_),
                      static_cast<uint32_t>(info.samplerate), rate_, channels_};

  // The header's frame count only plans the work and catches a wave that is
  // plainly too large. It is bounded by what a file of this size could hold
  // (no codec packs more than eight samples in a byte), so a lying header
  // neither refuses a small file nor reserves absurd memory; the reading
  // itself stops where the data does.
  const uint64_t fileBound = static_cast<uint64_t>(status.st_size) * 8 / format.inChannels;
  const uint64_t claimed = std::min<uint64_t>(info.frames > 0 ? info.frames : 0, fileBound);
  const uint64_t expectedFrames = (claimed * rate_ + format.inRate - 1) / format.inRate;
  const uint64_t expectedBytes = expectedFrames * channels_ * sizeof(int16_t);
  if (expectedBytes > options_.limitBytes) {
    error = TooLarge(expectedBytes);
    return false;
  }
  const uint64_t limitSamples = options_.limitBytes / sizeof(int16_t);

  // Stretches start on multiples of the grid period: there input frame i
  // and output frame i * outRate / inRate fall on the same instant.
  const uint64_t period = format.inRate / std::gcd(format.inRate, rate_);
  unsigned workers = options_.workers;
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const uint64_t stretchFrames = std::max<uint64_t>(options_.stretchFrames, period);
  workers = static_cast<unsigned>(std::min<uint64_t>(workers, claimed / stretchFrames));
  const bool sideBySide = workers > 1 && info.seekable && claimed == static_cast<uint64_t>(info.frames);

  std::vector<std::vector<int16_t>> parts(sideBySide ? workers : 1);
  std::vector<PassResult> results(parts.size(), PassResult::Done);
  try {
    if (!sideBySide) {
      parts[0].reserve(std::min<uint64_t>((expectedFrames + 64) * channels_, limitSamples));
      results[0] = ConvertStretch(file.get(), format, Stretch{}, limitSamples, parts[0]);
    } else {
      // Context on each side of a stretch, so the filter around each join
      // sees what a single pass would; far longer than any high quality
      // filter's reach.
      const uint64_t context = (std::max<uint64_t>(8192, format.inRate / 4) + period - 1) / period * period;
      const uint64_t length = (claimed / workers + period - 1) / period * period;
      std::vector<std::thread> threads;
      for (unsigned k = 0; k < workers; ++k) {
        Stretch stretch;
        stretch.keepFrom = static_cast<sf_count_t>(k * length);
        stretch.readFrom = static_cast<sf_count_t>(k * length > context ? k * length - context : 0);
        if (k + 1 < workers) {
          stretch.keepTo = static_cast<sf_count_t>((k + 1) * length);
          stretch.readTo = static_cast<sf_count_t>(std::min(claimed, (k + 1) * length + context));
        }
        const uint64_t share = (length + 64) * rate_ / format.inRate * channels_;
        threads.emplace_back([&, k, stretch, share] {
          try {
            FileView view{fd.get(), status.st_size};
            SF_INFO own{};
            SndfilePtr reader(sf_open_virtual(&kViewIo, SFM_READ, &own, &view));
            if (!reader) {
              results[k] = PassResult::Failed;
              return;
            }
            parts[k].reserve(std::min<uint64_t>(share, limitSamples));
            results[k] = ConvertStretch(reader.get(), format, stretch, limitSamples, parts[k]);
          } catch (const std::bad_alloc&) {
            results[k] = PassResult::TooLarge;
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
    }
  } catch (const std::bad_alloc&) {
    error = "there is not enough memory to hold it";
    return false;
  }

  // Join the stretches up to the first that failed or found the data ending.
  size_t total = 0;
  size_t used = 0;
  for (; used < parts.size(); ++used) {
    if (results[used] == PassResult::TooLarge) {
      error = TooLarge(std::max<uint64_t>(expectedBytes, options_.limitBytes + 1));
      return false;
    }
    if (results[used] == PassResult::Failed) {
      error = "its rate cannot be converted";
      return false;
    }
    total += parts[used].size();
    if (results[used] == PassResult::CutShort) {
      ++used;
      break;
    }
  }
  if (total > limitSamples) {
    error = TooLarge(total * sizeof(int16_t));
    return false;
  }
  if (total == 0) {
    error = "it holds no sound";
    return false;
  }
  std::vector<int16_t> samples;
  if (used == 1) {
    samples = std::move(parts[0]);
    samples.shrink_to_fit();
  } else {
    samples.reserve(total);
    for (size_t k = 0; k < used; ++k) {
      samples.insert(samples.end(), parts[k].begin(), parts[k].end());
      std::vector<int16_t>().swap(parts[k]);
    }
  }
  wave.frames = static_cast<uint32_t>(samples.size() / channels_);
  wave.samples = std::move(samples);
  error.clear();
  return true;
}

}  // namespace mixcore
