#include "search/search_grid.h"

#include <array>
#include <bit>
#include <cstring>

#include "common/checked_math.h"

namespace gridseek {
namespace {

Cell ClassOf(Colour colour) {
  return colour == kWhite ? Cell::white : colour == kBlack ? Cell::black : Cell::wall;
}

constexpr int kBlackByte = static_cast<int>(Cell::black);

// The first three bytes of a 4-byte word as loaded from memory: blue, green,
// red of a 24- or 32-bit pixel.
constexpr std::uint32_t kPixelBytes = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

std::uint32_t LoadWord(const std::uint8_t* at) noexcept {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Branch-free: white is 1, black 2 and wall 0, so the two tests add up to the
// class, and a map of mixed pixels costs no mispredicted branches.
Cell ClassOfPixelBytes(std::uint32_t bytes) noexcept {
  static_assert(static_cast<int>(Cell::white) == 1 && static_cast<int>(Cell::black) == 2 &&
                static_cast<int>(Cell::wall) == 0);
  return static_cast<Cell>(static_cast<unsigned>(bytes == kPixelBytes) | static_cast<unsigned>(bytes == 0) << 1);
}

// 24 and 32 bits: one 4-byte load a pixel. At 24 bits the load of pixel x
// also reads the first byte of pixel x + 1, which is addressable too, so only
// the last pixel of a row is read byte by byte.
template <std::size_t kBytesPerPixel>
void ClassifyTrueColourRow(const std::uint8_t* row, std::size_t n, Cell* out) noexcept {
  const std::size_t wordLoads = kBytesPerPixel == 4 || n == 0 ? n : n - 1;
  std::size_t x = 0;
  for (; x < wordLoads; ++x) out[x] = ClassOfPixelBytes(LoadWord(row + kBytesPerPixel * x) & kPixelBytes);
  for (; x < n; ++x) {
    const std::uint8_t* px = row + kBytesPerPixel * x;
    const std::uint8_t bytes[4] = {px[0], px[1], px[2], 0};
    out[x] = ClassOfPixelBytes(LoadWord(bytes) & kPixelBytes);
  }
}

// What each palette index of a 1-, 4- or 8-bit map reads as, found once per
// map rather than once per row.
using IndexClasses = std::array<Cell, 256>;

IndexClasses ClassesOfIndices(const BmpView& map) noexcept {
  IndexClasses classes{};
  if (map.BitsPerPixel() <= 8) {
    for (std::uint32_t i = 0; i < (1u << map.BitsPerPixel()); ++i) classes[i] = ClassOf(map.ColourOfIndex(i));
  }
  return classes;
}

}  // namespace

SearchGrid::SearchGrid(const BmpView* map) noexcept {
  if (map != nullptr) {
    const PixelGeometry& geometry = map->geometry;
    boxHeight_ = geometry.AddressableRows();
    boxWidth_ = geometry.AddressablePixelsInRow(0);
    if (boxWidth_ == 0) boxHeight_ = 0;
    top_ = std::int64_t{geometry.height()} - static_cast<std::int64_t>(boxHeight_);
  }
  const auto count = CheckedMul(boxWidth_ + 2, boxHeight_ + 2);
  if (!count || *count > SIZE_MAX) OutOfStorage(count ? *count : UINT64_MAX);
  stride_ = static_cast<std::size_t>(boxWidth_ + 2);
  cells_ = ByteSequence::Allocate(static_cast<std::size_t>(*count));

  // Each byte is written once: the frame and the unaddressable tail of a
  // short last row read black, the rest is classified.
  Cell* const grid = cells();
  const auto boxWidth = static_cast<std::size_t>(boxWidth_);
  std::memset(grid, kBlackByte, stride_);
  std::memset(grid + (static_cast<std::size_t>(boxHeight_) + 1) * stride_, kBlackByte, stride_);
  const IndexClasses classOfIndex = map != nullptr ? ClassesOfIndices(*map) : IndexClasses{};
  for (std::uint64_t storedRow = 0; storedRow < boxHeight_; ++storedRow) {
    const PixelGeometry& geometry = map->geometry;
    const std::uint8_t* row = map->pixels + storedRow * geometry.rowSize();
    Cell* out = grid + static_cast<std::size_t>(boxHeight_ - storedRow) * stride_;
    const auto pixels = static_cast<std::size_t>(geometry.AddressablePixelsInRow(storedRow));
    out[0] = Cell::black;
    ClassifyRow(map->BitsPerPixel(), classOfIndex.data(), row, pixels, out + 1);
    std::memset(out + 1 + pixels, kBlackByte, boxWidth - pixels + 1);
  }
}

void SearchGrid::ClassifyRow(std::uint32_t bitsPerPixel, const Cell* classOfIndex, const std::uint8_t* row,
                             std::size_t n, Cell* out) noexcept {
  switch (bitsPerPixel) {
    case 8:
      for (std::size_t x = 0; x < n; ++x) out[x] = classOfIndex[row[x]];
      break;
    case 4:
      for (std::size_t x = 0; x < n; ++x) out[x] = classOfIndex[(x & 1) == 0 ? row[x / 2] >> 4 : row[x / 2] & 15];
      break;
    case 1:
      for (std::size_t x = 0; x < n; ++x) out[x] = classOfIndex[row[x / 8] >> (7 - (x & 7)) & 1];
      break;
    case 16:
      // Channels read as multiples of 8, so no 16-bit pixel is ever white.
      for (std::size_t x = 0; x < n; ++x) {
        const std::uint32_t word = std::uint32_t{row[2 * x]} | (std::uint32_t{row[2 * x + 1]} & 0x7Fu) << 8;
        out[x] = word == 0 ? Cell::black : Cell::wall;
      }
      break;
    case 24: ClassifyTrueColourRow<3>(row, n, out); break;
    case 32: ClassifyTrueColourRow<4>(row, n, out); break;
    default: break;
  }
}

}  // namespace gridseek
