/*
 * Decodes a BMP file's headers where they lie and checks them in a fixed order, stopping at the
 * first failure. CheckBmpHeader fills a BmpHeader as it reads, so a caller can report what was
 * seen up to the failing check. ReadBmpHeader reduces that to a header or nothing. ColourCountFor
 * decides both whether a bit depth is supported and how many colour-table entries the file must
 * have room for.
 */
#include "bitmap/bmp_header.h"

#include "common/little_endian.h"

namespace gridseek {
namespace {

// Reinterprets the unsigned bits as two's complement, so 0xFFFFFFFF reads as -1.
std::int32_t ReadSigned32(const std::uint8_t* bytes) { return static_cast<std::int32_t>(ReadLittleEndian32(bytes)); }

constexpr std::size_t kMinimumFileSize = 54;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;

}  // namespace

bool ColourCountFor(const InfoHeader& info, std::uint32_t& count) noexcept {
  std::uint32_t implied = 0;
  switch (info.biBitCount) {
    case 1: implied = 2; break;
    case 4: implied = 16; break;
    case 8: implied = 256; break;
    case 16:
    case 24:
    case 32: implied = 0; break;
    default: return false;
  }
  // A non-zero biClrUsed wins even at 24 bits: a 24-bit file saying 10 must still have room for 10
  // entries.
  count = info.biClrUsed != 0 ? info.biClrUsed : implied;
  return true;
}

HeaderProblem CheckBmpHeader(std::span<const std::uint8_t> file, BmpHeader& h) noexcept {
  // Reset first, so fields not reached before a failure hold their defaults and not a caller's
  // earlier values.
  h = BmpHeader{};
  if (file.size() < kMinimumFileSize) return HeaderProblem::tooShort;
  if (file[0] != 'B' || file[1] != 'M') return HeaderProblem::notBm;
  // A bfSize of 0 always passes here.
  if (ReadLittleEndian32(file.data() + 2) > file.size()) return HeaderProblem::sizeBeyondLength;

  const std::uint32_t headerSize = ReadLittleEndian32(file.data() + 14);
  if (headerSize == kInfoHeaderSize) {
    h.info.biSize = kInfoHeaderSize;
    h.info.biWidth = ReadSigned32(file.data() + 18);
    h.info.biHeight = ReadSigned32(file.data() + 22);
    h.info.biPlanes = ReadLittleEndian16(file.data() + 26);
    h.info.biBitCount = ReadLittleEndian16(file.data() + 28);
    h.info.biCompression = ReadLittleEndian32(file.data() + 30);
    h.info.biSizeImage = ReadLittleEndian32(file.data() + 34);
    h.info.biXPelsPerMeter = ReadSigned32(file.data() + 38);
    h.info.biYPelsPerMeter = ReadSigned32(file.data() + 42);
    h.info.biClrUsed = ReadLittleEndian32(file.data() + 46);
    h.info.biClrImportant = ReadLittleEndian32(file.data() + 50);
    h.colourTableOffset = 54;
    h.colourEntrySize = 4;
  } else if (headerSize == kCoreHeaderSize) {
    h.coreHeader = true;
    // Zero-extended from 16 bits, so a core header's sides are never negative; its biCompression
    // stays 0, so the compression check always passes.
    h.info.biWidth = ReadLittleEndian16(file.data() + 18);
    h.info.biHeight = ReadLittleEndian16(file.data() + 20);
    h.info.biPlanes = ReadLittleEndian16(file.data() + 22);
    h.info.biBitCount = ReadLittleEndian16(file.data() + 24);
    h.colourTableOffset = 26;
    h.colourEntrySize = 3;
  } else {
    // Kept so the problem text can quote the size that was refused.
    h.info.biSize = headerSize;
    return HeaderProblem::unsupportedHeader;
  }

  if (!ColourCountFor(h.info, h.colourCount)) return HeaderProblem::unsupportedDepth;

  // Counted at 4 bytes an entry after either header; 64-bit arithmetic, so an
  // absurd biClrUsed cannot wrap past the test.
  const std::uint64_t tableStart = h.coreHeader ? 22 : 54;
  // Example: an 8-bit file with a 40-byte header and biClrUsed 0 has 256 entries, so it needs at
  // least 54 + 1024 = 1078 bytes.
  if (file.size() < tableStart + 4 * static_cast<std::uint64_t>(h.colourCount)) return HeaderProblem::tableBeyondFile;

  h.pixelOffset = ReadLittleEndian32(file.data() + 10);
  // An offset equal to the length fails too, so pixelBytes below is at least 1.
  if (h.pixelOffset >= file.size()) return HeaderProblem::noPixelBytes;
  h.pixelBytes = file.size() - h.pixelOffset;
  // Checked last, so a compressed file's report still carries its pixel offset and length.
  if (h.info.biCompression != 0) return HeaderProblem::compressed;
  return HeaderProblem::none;
}

std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> file) noexcept {
  BmpHeader h;
  if (CheckBmpHeader(file, h) != HeaderProblem::none) return std::nullopt;
  return h;
}

}  // namespace gridseek
