#include "WaveLoader.h"

#include <fcntl.h>
#include <sched.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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

// Samples (all channels) decoded per block: the block buffers stay this
// small whatever the file's channel count.
constexpr size_t kBlockSamples = 32768;
// Output frames asked of the resampler per call. Its output, and so what it
// buffers inside, follows this block and the data, never the rate ratio.
constexpr size_t kResampledFrames = 4096;
// The result is gathered in chunks of this many samples, so that growing it
// never copies and the peak stays near twice the result.
constexpr size_t kChunkSamples = size_t{1} << 20;
constexpr size_t kFirstChunkSamples = size_t{1} << 14;
// Stretches planned for each worker of a side-by-side load.
constexpr unsigned kStretchesPerWorker = 3;

// Blocks of frames the same-format path reads at a time, between which it
// looks for a cancel.
constexpr sf_count_t kSliceFrames = sf_count_t{1} << 18;

LoadResult Cancelled(std::string& error) {
  error = "loading it was cancelled";
  return LoadResult::Cancelled;
}

std::string TooLarge(uint64_t bytes) {
  const uint64_t mib = (bytes + (uint64_t{1} << 20) - 1) >> 20;
  return "it is too large to hold in memory (" + std::to_string(mib) + " MiB)";
}

// Why the decoder refused the file, in an operator's words.
std::string UnreadableReason() {
  switch (sf_error(nullptr)) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "its format is unknown";
    case SF_ERR_SYSTEM:
      return "it could not be read";
    case SF_ERR_MALFORMED_FILE:
      return "its header is damaged";
    case SF_ERR_UNSUPPORTED_ENCODING:
      return "its encoding is not supported";
    default:
      break;
  }
  // The finer reasons ("No 'data' chunk marker") help; keep them unless they
  // speak of the decoder itself.
  std::string reason = sf_strerror(nullptr);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  std::string lower = reason;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (reason.empty() || lower.find("sndfile") != std::string::npos || lower.find("sf_") != std::string::npos ||
      lower.find("internal") != std::string::npos)
    return "its header is damaged or of an unknown kind";
  if (lower.rfind("error in ", 0) == 0) {
    const size_t dot = reason.find(". ");
    if (dot != std::string::npos) reason = reason.substr(dot + 2);
  }
  reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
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

// Where the file's bytes are: an open descriptor (read by pread) or an image
// in memory. Shared read-only by every reader of one load.
struct Source {
  int fd = -1;
  const unsigned char* bytes = nullptr;
  sf_count_t length = 0;
  LoadControl* control = nullptr;  // told of the bytes read, when a caller watches
};

// Adds `bytes` read to the caller's count, which never passes the file's
// length although stretches read their context twice.
void CountRead(const Source& source, sf_count_t bytes) {
  if (source.control == nullptr || bytes <= 0) return;
  std::atomic<uint64_t>& done = source.control->bytesDone;
  const uint64_t total = static_cast<uint64_t>(source.length);
  uint64_t now = done.load(std::memory_order_relaxed);
  while (now < total &&
         !done.compare_exchange_weak(now, std::min(total, now + static_cast<uint64_t>(bytes)),
                                     std::memory_order_relaxed)) {
  }
}

// One reader's view of the source: its own position, so several decoders
// can read side by side without disturbing each other.
struct SourceView {
  const Source* source;
  sf_count_t position = 0;
};

sf_count_t ViewLength(void* user) { return static_cast<SourceView*>(user)->source->length; }

sf_count_t ViewSeek(sf_count_t offset, int whence, void* user) {
  auto* view = static_cast<SourceView*>(user);
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to += view->position;
  if (whence == SEEK_END) to += view->source->length;
  if (to < 0) return -1;
  view->position = to;
  return to;
}

sf_count_t ViewRead(void* buffer, sf_count_t count, void* user) {
  auto* view = static_cast<SourceView*>(user);
  const Source& source = *view->source;
  if (count <= 0 || view->position >= source.length) return 0;
  if (source.bytes != nullptr) {
    const sf_count_t n = std::min(count, source.length - view->position);
    std::memcpy(buffer, source.bytes + view->position, static_cast<size_t>(n));
    view->position += n;
    CountRead(source, n);
    return n;
  }
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(source.fd, static_cast<char*>(buffer) + done,
                                static_cast<size_t>(count - done), view->position);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
    view->position += got;
  }
  CountRead(source, done);
  return done;
}

sf_count_t ViewWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t ViewTell(void* user) { return static_cast<SourceView*>(user)->position; }

SF_VIRTUAL_IO kViewIo = {ViewLength, ViewSeek, ViewRead, ViewWrite, ViewTell};

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

struct SoxrDeleter {
  void operator()(soxr* resampler) const { soxr_delete(resampler); }
};

// The converted samples of one pass, gathered chunk by chunk: growing never
// moves what is there, and the whole is copied once into the result.
class SampleChunks {
 public:
  // Room for `count` samples right after the last one, valid until the
  // next call.
  int16_t* Room(size_t count) {
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < count) {
      // Small files take small chunks; from a chunk's size on, they grow
      // with what is there.
      const size_t grown = static_cast<size_t>(std::clamp<uint64_t>(size_, kFirstChunkSamples, kChunkSamples));
      const size_t capacity = std::max(grown, count);
      chunks_.push_back(Chunk{std::unique_ptr<int16_t[]>(new int16_t[capacity]), 0, capacity});
    }
    return chunks_.back().data.get() + chunks_.back().used;
  }
  // Keeps `count` samples written into the last Room.
  void Commit(size_t count) {
    chunks_.back().used += count;
    size_ += count;
  }
  uint64_t Size() const { return size_; }
  // Appends everything to `out`, freeing each chunk once copied.
  void MoveInto(std::vector<int16_t>& out) {
    for (Chunk& chunk : chunks_) {
      out.insert(out.end(), chunk.data.get(), chunk.data.get() + chunk.used);
      chunk.data.reset();
    }
    chunks_.clear();
    size_ = 0;
  }

 private:
  struct Chunk {
    std::unique_ptr<int16_t[]> data;
    size_t used;
    size_t capacity;
  };
  std::vector<Chunk> chunks_;
  uint64_t size_ = 0;
};

// Scales, clamps and rounds to nearest, ties to even (as lrint does in the
// default rounding mode) without a library call: adding 1.5 * 2^23 leaves a
// float of this range no fraction bits. NaN becomes 0 and an infinity full
// scale: every comparison with NaN is false, so it falls through to 0, and
// no value outside the int range ever reaches the cast.
inline int16_t ToInt16(float v) {
  const float scaled = v * 32768.0f;
  const float clamped = scaled >= -32768.0f ? (scaled <= 32767.0f ? scaled : 32767.0f)
                                            : (scaled < -32768.0f ? -32768.0f : 0.0f);
  const float rounded = (clamped + 12582912.0f) - 12582912.0f;
  return static_cast<int16_t>(static_cast<int>(rounded));
}

// The resampler's filter would spread one NaN or infinity over hundreds of
// frames; before it, NaN becomes silence and an infinity full scale, as
// ToInt16 makes them on the paths without it.
void MakeFinite(float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float v = samples[i];
    if (!(v - v == 0.0f)) samples[i] = v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
  }
}

// Weights of the mapping to fewer channels. Stereo to mono averages; more
// channels keep the first as left and the second as right, and the rest go
// to both sides at half weight, with the weights of each side summing to one
// so that a sound present in every channel keeps its level.
constexpr float kOthers = 0.5f;
float StereoScale(int inChannels) { return 1.0f / (1.0f + kOthers * static_cast<float>(inChannels - 2)); }

// Mixes `frames` frames of `inChannels` down to `outChannels` (outChannels <
// inChannels) and hands each sample to put(index, value), index counting
// samples of the interleaved result.
template <class Put>
inline void MixDown(const float* in, size_t frames, int inChannels, int outChannels, Put put) {
  if (outChannels == 1) {
    const float scale = 1.0f / static_cast<float>(inChannels);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < inChannels; ++c) sum += in[f * inChannels + c];
      put(f, sum * scale);
    }
    return;
  }
  const float scale = StereoScale(inChannels);
  for (size_t f = 0; f < frames; ++f) {
    const float* frame = in + f * inChannels;
    float shared = 0;
    for (int c = 2; c < inChannels; ++c) shared += frame[c];
    put(f * 2, (frame[0] + kOthers * shared) * scale);
    put(f * 2 + 1, (frame[1] + kOthers * shared) * scale);
  }
}

// Maps one block to fewer channels, still as float, for the resampler.
void MapChannels(const float* in, size_t frames, int inChannels, float* out, int outChannels) {
  MixDown(in, frames, inChannels, outChannels, [out](size_t i, float v) { out[i] = v; });
}

// Maps and rounds in one pass: `frames` frames of `inChannels` floats into
// `outChannels` 16-bit samples (mono is doubled into stereo).
void MapToInt16(const float* in, size_t frames, int inChannels, int16_t* out, int outChannels) {
  if (inChannels == outChannels) {
    const size_t n = frames * static_cast<size_t>(inChannels);
    for (size_t i = 0; i < n; ++i) out[i] = ToInt16(in[i]);
  } else if (inChannels == 1) {
    for (size_t f = 0; f < frames; ++f) out[f * 2] = out[f * 2 + 1] = ToInt16(in[f]);
  } else {
    MixDown(in, frames, inChannels, outChannels, [out](size_t i, float v) { out[i] = ToInt16(v); });
  }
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
  bool seek = false;  // the reader was used before: seek even to frame 0
};

struct Format {
  int inChannels;
  int midChannels;  // after mapping, before duplication to stereo
  uint32_t inRate;
  uint32_t outRate;
  uint16_t outChannels;
};

enum class PassResult { Done, CutShort, TooLarge, Failed, Cancelled };

// What every pass of one load shares: the samples it may still keep, so
// that stretches side by side stay within the limit together, and the
// caller's wish to stop.
class PassBudget {
 public:
  PassBudget(uint64_t limitSamples, const std::atomic<bool>* cancel) : limit_(limitSamples), cancel_(cancel) {}
  // Claims room for `samples` more kept samples; false once the limit would
  // be passed.
  bool Take(uint64_t samples) { return taken_.fetch_add(samples, std::memory_order_relaxed) + samples <= limit_; }
  bool Cancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }

 private:
  const uint64_t limit_;
  const std::atomic<bool>* cancel_;
  std::atomic<uint64_t> taken_{0};
};

// Converts one stretch into `out` (16-bit, session format), keeping no
// more than `budget` allows; `claimedFrames` (the header's count of input
// frames, 0 when it gives none) only sizes the block buffer of a short
// file. CutShort: the data ended before keepTo, and `out` holds what was
// there.
PassResult ConvertStretch(SNDFILE* file, const Format& format, const Stretch& stretch,
                          sf_count_t claimedFrames, PassBudget& budget, SampleChunks& out) {
  if ((stretch.readFrom > 0 || stretch.seek) && sf_seek(file, stretch.readFrom, SEEK_SET) != stretch.readFrom)
    return PassResult::CutShort;
  std::unique_ptr<soxr, SoxrDeleter> resampler;
  if (format.inRate != format.outRate) {
    soxr_error_t soxrError = nullptr;
    // 16-bit output straight from the resampler, rounded, not dithered: the
    // same samples whichever stretch they fall in.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    soxr_io_spec_t undithered = io;
    undithered.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler.reset(soxr_create(format.inRate, format.outRate, static_cast<unsigned>(format.midChannels),
                                &soxrError, &undithered, &quality, &runtime));
    if (!resampler || soxrError != nullptr) return PassResult::Failed;
  }
  const uint64_t skip = static_cast<uint64_t>(stretch.keepFrom - stretch.readFrom) * format.outRate /
                        format.inRate;
  const uint64_t end = stretch.keepTo < 0 ? UINT64_MAX
                                          : skip + static_cast<uint64_t>(stretch.keepTo - stretch.keepFrom) *
                                                       format.outRate / format.inRate;
  uint64_t produced = 0;  // output frames made so far, kept or not
  const size_t inCh = static_cast<size_t>(format.inChannels);
  const size_t mid = static_cast<size_t>(format.midChannels);
  const size_t outCh = format.outChannels;

  // The output frames [from, to) of the `frames` frames made now that fall
  // inside the kept window; false when keeping them would pass the limit.
  uint64_t from = 0;
  uint64_t to = 0;
  auto window = [&](size_t frames) {
    from = std::max(produced, skip);
    to = std::min(produced + frames, end);
    if (to <= from) return true;
    return budget.Take((to - from) * outCh);
  };
  // Keeps the part of `frames` resampled frames (mid channels) in the window.
  auto keepResampled = [&](const int16_t* made, size_t frames) {
    if (!window(frames)) return false;
    if (to > from) {
      const size_t n = static_cast<size_t>(to - from);
      const int16_t* src = made + (from - produced) * mid;
      int16_t* dst = out.Room(n * outCh);
      if (mid == outCh) {
        std::memcpy(dst, src, n * outCh * sizeof(int16_t));
      } else {
        for (size_t f = 0; f < n; ++f) dst[f * 2] = dst[f * 2 + 1] = src[f];
      }
      out.Commit(n * outCh);
    }
    produced += frames;
    return true;
  };

  // A short file needs no more than its own length of block (the header's
  // count may only shrink a buffer, never grow one).
  const sf_count_t stretchLength =
      (stretch.readTo >= 0 ? stretch.readTo : std::max<sf_count_t>(claimedFrames, 0)) - stretch.readFrom;
  const size_t blockCap = std::max<size_t>(1, kBlockSamples / inCh);
  const size_t blockFrames =
      stretchLength <= 0 ? blockCap
                         : std::min<size_t>(static_cast<size_t>(std::max<sf_count_t>(stretchLength, 256)), blockCap);
  std::vector<float> input(blockFrames * inCh);
  std::vector<float> mapped(resampler && mid != inCh ? blockFrames * mid : 0);
  std::vector<int16_t> resampled(resampler ? kResampledFrames * mid : 0);
  // Hands the resampler output room and keeps what it makes, until it has
  // nothing more for the input offered so far.
  auto drain = [&](const float* in, size_t frames) {
    size_t offered = 0;
    bool offering = true;
    for (;;) {
      size_t used = 0;
      size_t made = 0;
      soxr_process(resampler.get(), in == nullptr ? nullptr : in + offered * mid,
                   offering ? frames - offered : 0, &used, resampled.data(), kResampledFrames, &made);
      offered += used;
      if (!keepResampled(resampled.data(), made)) return false;
      // While the output comes back full, take it without offering more
      // input, so the resampler never holds more than about one input
      // frame's worth of output, whatever the ratio.
      if (made == kResampledFrames) {
        offering = false;
        continue;
      }
      if (in == nullptr || offered == frames || (offering && used == 0 && made == 0)) return true;
      offering = true;
    }
  };

  sf_count_t position = stretch.readFrom;
  bool ended = false;  // the data ran out before readTo
  for (;;) {
    sf_count_t want = static_cast<sf_count_t>(blockFrames);
    if (stretch.readTo >= 0) want = std::min(want, stretch.readTo - position);
    if (want <= 0) break;
    if (budget.Cancelled()) return PassResult::Cancelled;
    const sf_count_t got = sf_readf_float(file, input.data(), want);
    if (got <= 0) {  // the end, or damage past which nothing is read
      ended = true;
      break;
    }
    position += got;
    const size_t frames = static_cast<size_t>(got);
    if (!resampler) {
      if (!window(frames)) return PassResult::TooLarge;
      if (to > from) {
        const size_t n = static_cast<size_t>(to - from);
        MapToInt16(input.data() + (from - produced) * inCh, n, format.inChannels, out.Room(n * outCh),
                   format.outChannels);
        out.Commit(n * outCh);
      }
      produced += frames;
      continue;
    }
    MakeFinite(input.data(), frames * inCh);
    const float* in = input.data();
    if (mid != inCh) {
      MapChannels(input.data(), frames, format.inChannels, mapped.data(), format.midChannels);
      in = mapped.data();
    }
    if (!drain(in, frames)) return PassResult::TooLarge;
  }
  if (resampler && !drain(nullptr, 0)) return PassResult::TooLarge;  // what the filter still holds
  if (stretch.keepTo >= 0 && ended && position < stretch.keepTo) return PassResult::CutShort;
  return PassResult::Done;
}

// The most samples one byte can hold in an encoding that fixes the bytes a
// frame takes (plain samples and the block codecs); 0 for an encoding whose
// frames vary in size (FLAC, Vorbis, Opus, MPEG, ALAC, DWVW and any other),
// whose length only decoding can tell. FLAC names its subtype after the
// sample width, so the container decides first.
uint64_t FixedSamplesPerByte(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG:
      return 0;
    default:
      break;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
      return 1;
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_40:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_NMS_ADPCM_32:
      return 2;  // four or five bits a sample
    case SF_FORMAT_G723_24:
    case SF_FORMAT_NMS_ADPCM_24:
      return 3;  // three bits a sample
    case SF_FORMAT_NMS_ADPCM_16:
      return 4;  // two bits a sample
    case SF_FORMAT_GSM610:
      return 5;  // 160 samples in 33 bytes
    default:
      return 0;
  }
}

// The cores this process may run on (its CPU affinity), at least one.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Decodes and converts what `source` holds; memory running out throws
// std::bad_alloc.
LoadResult DecodeSource(const Source& source, uint32_t rate, uint16_t channels, const WaveLoader::Options& options,
                        LoadControl* control, WaveData& wave, std::string& error) {
  if (source.length == 0) {
    error = "it is empty";
    return LoadResult::Failed;
  }
  SourceView mainView{&source};
  SF_INFO info{};
  SndfilePtr file(sf_open_virtual(&kViewIo, SFM_READ, &info, &mainView));
  if (!file) {
    error = "it is not a sound file Jingler can read: " + UnreadableReason();
    return LoadResult::Failed;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "it is not a sound file Jingler can read: it names no channels or rate";
    return LoadResult::Failed;
  }
  const Format format{info.channels, std::min<int>(info.channels, channels),
                      static_cast<uint32_t>(info.samplerate), rate, channels};

  // The header's frame count only plans the work and catches a wave that is
  // plainly too large; it never sizes memory. Where the encoding fixes the
  // bytes a frame takes, it is bounded by what a file of this size could
  // hold, so a lying header does not refuse a small file, and no more
  // frames than that are ever read: a block codec's last block, padded out
  // to the length its header claims, would otherwise turn a few bytes into
  // hours of silence. Where frames vary in size, a bound from the size
  // would cut the sound short (silence packs into a few bytes a second):
  // those files are decoded to their end, held within the limit as the
  // result is gathered.
  const uint64_t samplesPerByte = FixedSamplesPerByte(info.format);
  const bool bounded = samplesPerByte > 0;
  const uint64_t header = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  const uint64_t claimed =
      bounded ? std::min<uint64_t>(header, static_cast<uint64_t>(source.length) * samplesPerByte / format.inChannels)
              : header;
  const uint64_t expectedFrames = (claimed * rate + format.inRate - 1) / format.inRate;
  const uint64_t expectedBytes = expectedFrames * channels * sizeof(int16_t);
  if (bounded && expectedBytes > options.limitBytes) {
    error = TooLarge(expectedBytes);
    return LoadResult::Failed;
  }
  const uint64_t limitSamples = options.limitBytes / sizeof(int16_t);
  PassBudget budget(limitSamples, control == nullptr ? nullptr : &control->cancel);

  // Already in the session's format: read straight into the result. The
  // frames asked for are bounded by the bytes the file really has, and read
  // a slice at a time so that a cancel is seen.
  if (bounded && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 && format.inRate == rate &&
      format.inChannels == channels) {
    const uint64_t frames = std::min<uint64_t>(claimed, static_cast<uint64_t>(source.length) /
                                                            (sizeof(int16_t) * channels));
    std::vector<int16_t> samples(frames * channels);
    sf_count_t done = 0;
    while (done < static_cast<sf_count_t>(frames)) {
      if (budget.Cancelled()) return Cancelled(error);
      const sf_count_t slice = std::min<sf_count_t>(static_cast<sf_count_t>(frames) - done, kSliceFrames);
      const sf_count_t got = sf_readf_short(file.get(), samples.data() + done * channels, slice);
      if (got <= 0) break;
      done += got;
    }
    if (done == 0) {
      error = "it holds no sound";
      return LoadResult::Failed;
    }
    samples.resize(static_cast<size_t>(done) * channels);
    if (samples.capacity() - samples.size() > samples.size() / 8) samples.shrink_to_fit();
    wave.frames = static_cast<uint32_t>(done);
    wave.samples = std::move(samples);
    error.clear();
    return LoadResult::Loaded;
  }

  // Stretches start on multiples of the grid period: there input frame i
  // and output frame i * outRate / inRate fall on the same instant.
  const uint64_t period = format.inRate / std::gcd(format.inRate, rate);
  unsigned workers = options.workers;
  if (workers == 0) workers = std::min(UsableCores(), 8u);
  // A few stretches per worker, taken in turn by whichever worker is free,
  // so that a worker slowed by others on its core does not hold up the load.
  const uint64_t stretchFrames = std::max<uint64_t>(options.stretchFrames, period);
  const unsigned stretches = static_cast<unsigned>(
      std::min<uint64_t>(uint64_t{workers} * kStretchesPerWorker, claimed / stretchFrames));
  workers = std::min(workers, stretches);
  // MPEG decoders seek to about the frame asked, not to it exactly, which a
  // join would let be heard; those files are read in one pass.
  const bool seeksExactly = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
  const bool sideBySide =
      workers > 1 && info.seekable && seeksExactly && claimed == static_cast<uint64_t>(info.frames);

  std::vector<SampleChunks> parts(sideBySide ? stretches : 1);
  std::vector<PassResult> results(parts.size(), PassResult::Done);
  {
    if (!sideBySide) {
      Stretch whole;
      whole.readTo = bounded ? static_cast<sf_count_t>(claimed) : -1;
      results[0] = ConvertStretch(file.get(), format, whole, static_cast<sf_count_t>(claimed), budget, parts[0]);
    } else {
      // Context on each side of a stretch, so the filter around each join
      // sees what a single pass would: several times the high quality
      // filter's reach, which is some hundreds of frames at the slower rate.
      const uint64_t reach = std::max<uint64_t>(4096, uint64_t{4096} * format.inRate / rate);
      const uint64_t context = (reach + period - 1) / period * period;
      const uint64_t length = (claimed / stretches + period - 1) / period * period;
      std::vector<Stretch> plan(stretches);
      for (unsigned k = 0; k < stretches; ++k) {
        Stretch& stretch = plan[k];
        stretch.seek = true;  // a worker's reader goes on from stretch to stretch
        stretch.keepFrom = static_cast<sf_count_t>(k * length);
        stretch.readFrom = static_cast<sf_count_t>(k * length > context ? k * length - context : 0);
        if (k + 1 < stretches) {
          stretch.keepTo = static_cast<sf_count_t>((k + 1) * length);
          stretch.readTo = static_cast<sf_count_t>(std::min(claimed, (k + 1) * length + context));
        }
      }
      std::atomic<unsigned> next{0};
      std::vector<std::thread> threads;
      for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
          SourceView view{&source};
          SF_INFO own{};
          SndfilePtr reader(sf_open_virtual(&kViewIo, SFM_READ, &own, &view));
          for (unsigned k = next++; k < stretches; k = next++) {
            try {
              results[k] = reader ? ConvertStretch(reader.get(), format, plan[k], static_cast<sf_count_t>(claimed),
                                                   budget, parts[k])
                                  : PassResult::Failed;
            } catch (const std::bad_alloc&) {
              results[k] = PassResult::TooLarge;
            }
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
    }
  }

  // Join the stretches up to the first that failed or found the data ending.
  uint64_t total = 0;
  size_t used = 0;
  for (; used < parts.size(); ++used) {
    if (results[used] == PassResult::Cancelled) return Cancelled(error);
    if (results[used] == PassResult::TooLarge) {
      error = TooLarge(std::max<uint64_t>(expectedBytes, options.limitBytes + 1));
      return LoadResult::Failed;
    }
    if (results[used] == PassResult::Failed) {
      error = "its rate cannot be converted";
      return LoadResult::Failed;
    }
    total += parts[used].Size();
    if (results[used] == PassResult::CutShort) {
      ++used;
      break;
    }
  }
  if (total > limitSamples) {
    error = TooLarge(total * sizeof(int16_t));
    return LoadResult::Failed;
  }
  if (total == 0) {
    error = "it holds no sound";
    return LoadResult::Failed;
  }
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(total));
  for (size_t k = 0; k < used; ++k) parts[k].MoveInto(samples);
  wave.frames = static_cast<uint32_t>(samples.size() / channels);
  wave.samples = std::move(samples);
  error.clear();
  return LoadResult::Loaded;
}

// DecodeSource, with memory running out told as a reason.
LoadResult Decode(const Source& source, uint32_t rate, uint16_t channels, const WaveLoader::Options& options,
                  LoadControl* control, WaveData& wave, std::string& error) {
  if (control != nullptr) control->bytesTotal.store(static_cast<uint64_t>(source.length), std::memory_order_relaxed);
  try {
    const LoadResult result = DecodeSource(source, rate, channels, options, control, wave, error);
    if (result == LoadResult::Loaded && control != nullptr)
      control->bytesDone.store(static_cast<uint64_t>(source.length), std::memory_order_relaxed);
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

bool WaveLoader::LoadImage(const void* bytes, size_t size, WaveData& wave, std::string& error) const {
  return LoadImage(bytes, size, wave, error, nullptr) == LoadResult::Loaded;
}

LoadResult WaveLoader::Load(const char* path, WaveData& wave, std::string& error, LoadControl* control) const {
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
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR)
      error = "the file does not exist";
    else if (code == EACCES)
      error = "it may not be read (permission denied)";
    else
      error = std::string("it cannot be opened: ") + std::strerror(code);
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
  Source source;
  source.fd = fd.get();
  source.length = status.st_size;
  source.control = control;
  return Decode(source, rate_, channels_, options_, control, wave, error);
}

LoadResult WaveLoader::LoadImage(const void* bytes, size_t size, WaveData& wave, std::string& error,
                                 LoadControl* control) const {
  wave.samples.clear();
  wave.frames = 0;
  wave.channels = channels_;
  Source source;
  source.bytes = static_cast<const unsigned char*>(bytes);
  source.length = static_cast<sf_count_t>(size);
  source.control = control;
  return Decode(source, rate_, channels_, options_, control, wave, error);
}

}  // namespace mixcore
