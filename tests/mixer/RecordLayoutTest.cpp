// The records as the program hands them over: little-endian bytes at fixed
// offsets, read and written in place.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "mixer.h"

namespace mixertest {
namespace {

// Pins the layout of the records with hand-written bytes: the two input records are copied from
// byte arrays and read field by field, while MixGetInfo fills a byte array that is then checked
// offset by offset. That record's size comes first and must hold 20 on entry; with another size,
// or no record, the call has to refuse.
TEST(Records, PlayParamsReadFromTheirByteImage) {
  const std::array<uint8_t, 18> bytes = {0x12, 0x00, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34,
                                         0x12, 0xCD, 0xAB, 0x07, 0x00, 0x00, 0x80, 0xFF, 0xFF};
  PlayParams params;
  std::memcpy(&params, bytes.data(), sizeof params);
  // Fields are copied out first: the packed ones are not aligned.
  EXPECT_EQ(uint16_t{params.Size}, 18);
  EXPECT_EQ(uint16_t{params.Session}, 0x1234);
  EXPECT_EQ(int16_t{params.Channel}, -2) << "the channel is signed";
  EXPECT_EQ(uint32_t{params.Wave}, 0x12345678u);
  EXPECT_EQ(uint16_t{params.NotifyWnd}, 0xABCD);
  EXPECT_EQ(uint32_t{params.Flags}, 0x80000007u);
  EXPECT_EQ(uint16_t{params.Loops}, 0xFFFF);
}

TEST(Records, MixerConfigReadFromItsByteImage) {
  // Flags begins at byte 2 with no padding before it: 03 00 00 01, lowest byte first, is
  // 0x01000003.
  const std::array<uint8_t, 10> bytes = {0x0A, 0x00, 0x03, 0x00, 0x00,
                                         0x01, 0x02, 0x00, 0x2C, 0x00};
  MixerConfig config;
  std::memcpy(&config, bytes.data(), sizeof config);
  EXPECT_EQ(uint16_t{config.Size}, 10);
  EXPECT_EQ(uint32_t{config.Flags}, 0x01000003u);
  EXPECT_EQ(uint16_t{config.Channels}, 2);
  EXPECT_EQ(uint16_t{config.SamplingRate}, 44);
}

TEST(Records, GetInfoFillsExactlyTheTwentyBytes) {
  // Four bytes longer than the record and filled with 0xEE, so that a write past byte 19 shows.
  std::array<uint8_t, 24> bytes;
  bytes.fill(0xEE);
  bytes[0] = 20;
  bytes[1] = 0;
  ASSERT_EQ(MixGetInfo(reinterpret_cast<MixerInfo*>(bytes.data())), 0);
  EXPECT_EQ(bytes[2], 1) << "major version";
  EXPECT_EQ(bytes[3], 0) << "minor version";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), __DATE__);
  // The date starts at byte 4 and __DATE__ has 11 characters, so its terminator falls on byte 15,
  // the last of the field.
  EXPECT_EQ(bytes[15], 0) << "date zero-terminated within its 12 bytes";
  const uint32_t formats = bytes[16] | bytes[17] << 8 | bytes[18] << 16 | bytes[19] << 24;
  EXPECT_EQ(formats, MixFormat11kMono | MixFormat11kStereo | MixFormat22kMono | MixFormat22kStereo |
                         MixFormat44kMono | MixFormat44kStereo);
  for (size_t i = 20; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xEE) << "wrote past the record";
}

class GetInfoSize : public testing::TestWithParam<uint16_t> {};

TEST_P(GetInfoSize, OtherSizesAreRefusedAndTheRecordLeftAlone) {
  std::array<uint8_t, 24> bytes;
  bytes.fill(0xEE);
  const uint16_t size = GetParam();
  std::memcpy(bytes.data(), &size, 2);
  const auto before = bytes;
  EXPECT_NE(MixGetInfo(reinterpret_cast<MixerInfo*>(bytes.data())), 0);
  EXPECT_EQ(bytes, before);
}

// Zero, the nearest sizes on both sides of 20, and 0x1400, which is 20 with its two bytes swapped.
INSTANTIATE_TEST_SUITE_P(Records, GetInfoSize, testing::Values(0, 18, 19, 21, 0x1400));

TEST(Records, GetInfoWithoutARecordIsRefused) { EXPECT_NE(MixGetInfo(nullptr), 0); }

}  // namespace
}  // namespace mixertest
