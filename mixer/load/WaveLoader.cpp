#include "WaveLoader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "FileView.h"
#include "FrameBound.h"
#include "LoadWording.h"
#include "PassBudget.h"
#include "StretchPlan.h"
#include "StretchPool.h"
#include "WaveSource.h"

namespace mixcore {
namespace {

// Frames the same-format path reads at a time, between which it looks for
// a cancel.
constexpr sf_count_t kSliceFrames = sf_count_t{1} << 18;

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

LoadResult Cancelled(std::string& error) {
  error = "loading it was cancelled";
  return LoadResult::Cancelled;
}

LoadResult Loaded(std::vector<int16_t> samples, uint16_t channels, WaveData& wave,
                  std::string& error) {
  wave.frames = static_cast<uint32_t>(samples.size() / channels);
  wave.samples = std::move(samples);
  error.clear();
  return LoadResult::Loaded;
}

// A 16-bit file already in the session's format, read straight into the
// result. The frames asked for are bounded by the bytes the file really
// has, and read a slice at a time so that a cancel is seen.
LoadResult ReadSameFormat(SNDFILE* file, uint64_t claimed, int64_t fileBytes, uint16_t channels,
                          const PassBudget& budget, WaveData& wave, std::string& error) {
  const uint64_t frames =
      std::min<uint64_t>(claimed, static_cast<uint64_t>(fileBytes) / (sizeof(int16_t) * channels));
  std::vector<int16_t> samples(frames * channels);
  sf_count_t done = 0;
  while (done < static_cast<sf_count_t>(frames)) {
    if (budget.Cancelled()) return Cancelled(error);
    const sf_count_t slice =
        std::min<sf_count_t>(static_cast<sf_count_t>(frames) - done, kSliceFrames);
    const sf_count_t got = sf_readf_short(file, samples.data() + done * channels, slice);
    if (got <= 0) break;
    done += got;
  }
  if (done == 0) {
    error = "it holds no sound";
    return LoadResult::Failed;
  }
  samples.resize(static_cast<size_t>(done) * channels);
  if (samples.capacity() - samples.size() > samples.size() / 8) samples.shrink_to_fit();
  return Loaded(std::move(samples), channels, wave, error);
}

// Joins the stretches up to the first that failed or found the data
// ending; `expectedBytes` is the planned size, for the wording.
LoadResult JoinParts(StretchPool& pool, uint64_t expectedBytes, const WaveLoader::Options& options,
                     uint16_t channels, WaveData& wave, std::string& error) {
  const std::vector<PassResult>& results = pool.Results();
  const uint64_t limitSamples = options.limitBytes / sizeof(int16_t);
  uint64_t total = 0;
  size_t used = 0;
  for (; used < results.size(); ++used) {
    if (results[used] == PassResult::Cancelled) return Cancelled(error);
    if (results[used] == PassResult::TooLarge) {
      error = TooLargeReason(std::max<uint64_t>(expectedBytes, options.limitBytes + 1));
      return LoadResult::Failed;
    }
    if (results[used] == PassResult::NoMemory) {
      error = "there is not enough memory to hold it";
      return LoadResult::Failed;
    }
    if (results[used] == PassResult::Failed) {
      error = "its rate cannot be converted";
      return LoadResult::Failed;
    }
    total += pool.Parts()[used].Size();
    if (results[used] == PassResult::CutShort) {
      ++used;
      break;
    }
  }
  if (total > limitSamples) {
    error = TooLargeReason(total * sizeof(int16_t));
    return LoadResult::Failed;
  }
  if (total == 0) {
    error = "it holds no sound";
    return LoadResult::Failed;
  }
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(total));
  for (size_t k = 0; k < used; ++k) pool.Parts()[k].MoveInto(samples);
  return Loaded(std::move(samples), channels, wave, error);
}

// Opens the decoder over `view`; null, with the reason in `error`, for a
// file it refuses or one that names no channels or rate.
SndfilePtr OpenDecoder(FileView& view, SF_INFO& info, std::string& error) {
  SndfilePtr file = view.Open(info);
  if (!file) {
    error = "it is not a sound file Jingler can read: " + UnreadableReason(sf_error(nullptr));
    return nullptr;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "it is not a sound file Jingler can read: it names no channels or rate";
    return nullptr;
  }
  return file;
}

// Decodes and converts what `source` holds; memory running out throws
// std::bad_alloc. The planned frame count never sizes memory beyond what
// the file's bytes bound (FrameBound), and catches a wave that is plainly
// too large before any work.
LoadResult DecodeSource(const WaveSource& source, uint32_t rate, uint16_t channels,
                        const WaveLoader::Options& options, LoadControl* control, WaveData& wave,
                        std::string& error) {
  if (source.Length() == 0) {
    error = "it is empty";
    return LoadResult::Failed;
  }
  FileView view(source);
  SF_INFO info{};
  const SndfilePtr file = OpenDecoder(view, info, error);
  if (!file) return LoadResult::Failed;
  const ConvertFormat format{info.channels, std::min<int>(info.channels, channels),
                             static_cast<uint32_t>(info.samplerate), rate, channels};
  const FrameBound bound(info.format, info.frames, source.Length(), info.channels);
  const uint64_t claimed = bound.Frames();
  const uint64_t expectedBytes =
      (claimed * rate + format.inRate - 1) / format.inRate * channels * sizeof(int16_t);
  if (bound.Bounded() && expectedBytes > options.limitBytes) {
    error = TooLargeReason(expectedBytes);
    return LoadResult::Failed;
  }
  PassBudget budget(options.limitBytes / sizeof(int16_t),
                    control == nullptr ? nullptr : &control->cancel);
  if (bound.Bounded() && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
      format.inRate == rate && format.inChannels == channels)
    return ReadSameFormat(file.get(), claimed, source.Length(), channels, budget, wave, error);

  // Stretches need seeks that land on the frame asked and always end: the
  // arithmetic of fixed-size frames, and FLAC's seek tables. MPEG decoders
  // land near the frame, not on it, which a join would let be heard; Ogg
  // seeks search the pages by their granule positions, which a damaged file
  // can send round for ever (the fuzzer found an Opus file that does).
  // Those files are read in one pass.
  const bool seeksExactly = bound.Bounded() || (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
  const StretchPlan plan({claimed, bound.Bounded(),
                          info.seekable && seeksExactly && bound.HeaderTrusted(), format.inRate,
                          rate, options.workers, options.stretchFrames});
  StretchPool pool(source, format, static_cast<int64_t>(claimed), budget);
  pool.Run(plan, file.get());
  return JoinParts(pool, expectedBytes, options, channels, wave, error);
}

// DecodeSource, with memory running out told as a reason, and the
// caller's progress set at both ends.
LoadResult Decode(const WaveSource& source, uint32_t rate, uint16_t channels,
                  const WaveLoader::Options& options, LoadControl* control, WaveData& wave,
                  std::string& error) {
  if (control != nullptr)
    control->bytesTotal.store(static_cast<uint64_t>(source.Length()), std::memory_order_relaxed);
  try {
    const LoadResult result = DecodeSource(source, rate, channels, options, control, wave, error);
    if (result == LoadResult::Loaded && control != nullptr)
      control->bytesDone.store(static_cast<uint64_t>(source.Length()), std::memory_order_relaxed);
    return result;
  } catch (const std::bad_alloc&) {
    wave.samples = {};
    wave.frames = 0;
    error = "there is not enough memory to hold it";
    return LoadResult::Failed;
  }
}

}  // namespace

WaveLoader::WaveLoader(uint32_t rate, uint16_t channels) : WaveLoader(rate, channels, Options{}) {}

WaveLoader::WaveLoader(uint32_t rate, uint16_t channels, Options options)
    : rate_(rate), channels_(channels), options_(options) {}

bool WaveLoader::Load(const char* path, WaveData& wave, std::string& error) const {
  return Load(path, wave, error, nullptr) == LoadResult::Loaded;
}

bool WaveLoader::LoadImage(const void* bytes, size_t size, WaveData& wave,
                           std::string& error) const {
  return LoadImage(bytes, size, wave, error, nullptr) == LoadResult::Loaded;
}

LoadResult WaveLoader::Load(const char* path, WaveData& wave, std::string& error,
                            LoadControl* control) const {
  wave.samples.clear();
  wave.frames = 0;
  wave.channels = channels_;
  if (path == nullptr || *path == '\0') {
    error = "no file was named";
    return LoadResult::Failed;
  }
  // Non-blocking, so that a named pipe does not hang the open; only regular
  // files go on to the decoder.
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    error = OpenFailureReason(errno);
    return LoadResult::Failed;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    error = std::string("it cannot be opened: ") + std::strerror(errno);
    return LoadResult::Failed;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "it is a folder, not a file";
    return LoadResult::Failed;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "it is not a regular file";
    return LoadResult::Failed;
  }
  const WaveSource source = WaveSource::OfDescriptor(fd.get(), status.st_size, control);
  return Decode(source, rate_, channels_, options_, control, wave, error);
}

LoadResult WaveLoader::LoadImage(const void* bytes, size_t size, WaveData& wave, std::string& error,
                                 LoadControl* control) const {
  wave.samples.clear();
  wave.frames = 0;
  wave.channels = channels_;
  const WaveSource source = WaveSource::OfImage(bytes, static_cast<int64_t>(size), control);
  return Decode(source, rate_, channels_, options_, control, wave, error);
}

}  // namespace mixcore
