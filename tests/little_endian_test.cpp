// The little-endian reads and writes of the BMP headers, 16-bit pixels and
// result records: byte order, bytes with the high bit set (no sign from
// integer promotion), and that a write touches only its own bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "common/little_endian.h"

namespace {

using Four = std::array<std::uint8_t, 4>;

struct Case {
  Four bytes;
  std::uint32_t value32;
  std::uint16_t value16;  // the first two bytes
};

const Case kCases[] = {
    {{0x00, 0x00, 0x00, 0x00}, 0x00000000u, 0x0000},
    {{0x01, 0x02, 0x03, 0x04}, 0x04030201u, 0x0201},
    {{0xFF, 0x00, 0x00, 0x00}, 0x000000FFu, 0x00FF},
    {{0x00, 0x80, 0x00, 0x00}, 0x00008000u, 0x8000},
    {{0x00, 0x00, 0x00, 0x80}, 0x80000000u, 0x0000},
    {{0x36, 0x00, 0x00, 0x00}, 54u, 54},
    {{0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFEu, 0xFFFE},
    {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, 0xFFFF},
};

TEST(LittleEndian, ReadsAndWritesLowByteFirst) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value32);
    EXPECT_EQ(gridseek::ReadLittleEndian32(c.bytes.data()), c.value32);
    EXPECT_EQ(gridseek::ReadLittleEndian16(c.bytes.data()), c.value16);

    std::array<std::uint8_t, 6> out;
    out.fill(0xA5);
    gridseek::PutLittleEndian32(out.data() + 1, c.value32);
    EXPECT_EQ(out, (std::array<std::uint8_t, 6>{0xA5, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], 0xA5}));
    out.fill(0xA5);
    gridseek::PutLittleEndian16(out.data() + 1, c.value16);
    EXPECT_EQ(out, (std::array<std::uint8_t, 6>{0xA5, c.bytes[0], c.bytes[1], 0xA5, 0xA5, 0xA5}));
  }
}

}  // namespace
