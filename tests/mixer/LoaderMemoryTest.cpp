// How much memory a load takes, counted by every allocation the process
// makes (this binary stands in for malloc and its kin), so that the
// decoder's and the resampler's own buffers count as well as ours. Tiny
// files at rates of a few hertz grow ten-thousandfold on the way to
// 44.1 kHz; memory must follow the data, not the rate ratio or the header.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ostream>

#include "AllocationCount.h"
#include "MixerFixture.h"
#include "WaveLoader.h"

std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

#if JINGLER_COUNTS_ALLOCATIONS
// The sanitizers bring allocators of their own; there this test is skipped.
namespace {

void Counted(void* p) {
  if (p == nullptr) return;
  const int64_t now = liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                      static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

void Uncounted(void* p) {
  if (p != nullptr) liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}

}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  Counted(p);
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  Counted(p);
  return p;
}
void* realloc(void* old, size_t size) {
  const int64_t oldSize = old == nullptr ? 0 : static_cast<int64_t>(malloc_usable_size(old));
  void* p = __libc_realloc(old, size);
  if (p == nullptr) return nullptr;  // the old block stays, still counted
  liveBytes.fetch_sub(oldSize);
  Counted(p);
  return p;
}
void* reallocarray(void* old, size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(old, count * size);
}
void free(void* p) {
  Uncounted(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t size) {
  void* p = __libc_memalign(alignment, size);
  Counted(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t size) { return memalign(4096, size); }
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) / 4096 * 4096); }
}
#endif

namespace mixertest {
namespace {

// Beyond twice the result, what a load may take for its block buffers, the
// decoder and the resampler.
constexpr int64_t kOverheadBytes = int64_t{8} << 20;

struct TinyFile {
  const char* name;
  int rate;
  int channels;
  uint32_t frames;         // of data really in the file
  uint32_t declaredBytes;  // what the data chunk claims
};
void PrintTo(const TinyFile& c, std::ostream* os) { *os << c.name; }

class LoadMemory : public testing::TestWithParam<TinyFile> {};

TEST_P(LoadMemory, PeaksAtTwiceTheResultPlusAFewMegabytes) {
  if (!JINGLER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "a sanitizer owns the allocator";
  const TinyFile& c = GetParam();
  OfflineMixer mixer(44, 2);
  TempDir dir;
  std::vector<int16_t> samples(static_cast<size_t>(c.frames) * c.channels);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(i % 2 ? 12000 : -12000);
  const std::string path = dir.Path("tiny.wav");
  WriteBytes(path, Pcm16Image(c.rate, c.channels, samples, c.declaredBytes));

  const int64_t before = liveBytes.load();
  peakBytes.store(before);
  const MixWaveHandle wave = MixOpenWave(mixer.Session(), path.c_str(), 0, OpenFromFile);
  const int64_t peak = peakBytes.load() - before;
  const int64_t result = static_cast<int64_t>(MixWaveFrames(mixer.Session(), wave)) * 2 * 2;
  if (c.frames == 0) {
    EXPECT_EQ(wave, 0u);
    EXPECT_STREQ(MixLastOpenError(), "it holds no sound");
  } else {
    ASSERT_NE(wave, 0u) << MixLastOpenError();
    // Every frame of the file stands for 44100 / rate frames of the session.
    EXPECT_NEAR(static_cast<double>(MixWaveFrames(mixer.Session(), wave)),
                static_cast<double>(c.frames) * 44100 / c.rate, 44100.0 / c.rate + 64);
  }
  RecordProperty("peakBytes", std::to_string(peak));
  RecordProperty("resultBytes", std::to_string(result));
  EXPECT_LE(peak, kOverheadBytes + 2 * result) << "result " << result << " bytes";
  MixFreeWave(mixer.Session(), wave);
}

constexpr uint32_t kHuge = 0x7FFFFFF0;

INSTANTIATE_TEST_SUITE_P(Loading, LoadMemory,
                         testing::Values(TinyFile{"OneHertzMono", 1, 1, 16, 32},
                                         TinyFile{"OneHertzStereo", 1, 2, 8, 32},
                                         TinyFile{"TwoHertzMono", 2, 1, 16, 32},
                                         TinyFile{"TwoHertzStereo", 2, 2, 8, 32},
                                         TinyFile{"ThreeHertzMono", 3, 1, 16, 32},
                                         TinyFile{"ThreeHertzStereo", 3, 2, 8, 32},
                                         TinyFile{"OneHertzClaimingTwoGigabytes", 1, 2, 8, kHuge},
                                         TinyFile{"ThreeHertzManyChannels", 3, 1000, 2, 4000},
                                         TinyFile{"HeaderOnlyAtOneHertz", 1, 2, 0, kHuge},
                                         TinyFile{"HeaderOnlyAtThreeHertzMono", 3, 1, 0, 0}),
                         [](const auto& each) { return each.param.name; });

// IMA ADPCM at 2 Hz whose header promises 22041 samples a block, with three
// bytes of data: the decoder pads the block out to its full length, which
// at 44.1 kHz is hours of silence. What is read stays within what 63 bytes
// can hold.
TEST(LoadMemoryOfBlocks, APaddedLastBlockIsNotHoursOfSilence) {
  if (!JINGLER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "a sanitizer owns the allocator";
  const std::vector<uint8_t> image = {
      'R',  'I',  'F',  'F', 0x37, 0,   0,    0,    'W',  'A', 'V', 'E', 'f',  'm',  't',  ' ',
      0x14, 0,    0,    0,   0x11, 0,   0x01, 0,    0x02, 0,   0,   0,   0x10, 0x2b, 0x01, 0,
      0x10, 0x2b, 0x04, 0,   0x02, 0,   0x19, 0x56, 'f',  'a', 'c', 't', 0x04, 0,    0,    0,
      0x21, 0,    0x56, 0,   'd',  'a', 't',  'a',  0x03, 0,   0,   0,   0,    0,    0};
  OfflineMixer mixer(44, 2);
  TempDir dir;
  WriteBytes(dir.Path("padded.wav"), image);
  const int64_t before = liveBytes.load();
  peakBytes.store(before);
  const MixWaveHandle wave =
      MixOpenWave(mixer.Session(), dir.Path("padded.wav").c_str(), 0, OpenFromFile);
  const int64_t peak = peakBytes.load() - before;
  const uint32_t frames = MixWaveFrames(mixer.Session(), wave);
  // Four-bit samples: at most two a byte, each 22050 session frames.
  EXPECT_LE(frames, 2u * image.size() * 22050 + 64);
  EXPECT_LE(peak, kOverheadBytes + 2 * int64_t{frames} * 4);
  MixFreeWave(mixer.Session(), wave);
}

}  // namespace
}  // namespace mixertest
