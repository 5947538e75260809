#include "search/search_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/checked_math.h"

namespace gridseek {
namespace {

constexpr int kBlackByte = static_cast<int>(Cell::black);

Cell ClassOf(Colour colour) {
  return colour == kWhite ? Cell::white : colour == kBlack ? Cell::black : Cell::wall;
}

// The first three bytes of a 4-byte word as loaded from memory: blue, green,
// red of a 24- or 32-bit pixel.
constexpr std::uint32_t kPixelBytes = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

std::uint32_t LoadWord(const std::uint8_t* at) noexcept {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Branch-free, so a map of mixed pixels costs no mispredicted branches:
// wall 3, less 3 for white, plus 1 for black.
Cell ClassOfPixelBytes(std::uint32_t bytes) noexcept {
  static_assert(static_cast<int>(Cell::white) == 0 && static_cast<int>(Cell::wall) == 3 &&
                static_cast<int>(Cell::black) == 4);
  const unsigned white = bytes == kPixelBytes;
  const unsigned black = bytes == 0;
  return static_cast<Cell>(3 - 3 * white + black);
}

std::uint64_t LoadWord64(const std::uint8_t* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Maps are mostly runs of one colour, so 24- and 32-bit pixels are taken
// eight at a time when their bytes show that all eight are white or all
// black: one store of eight cells instead of eight classifications. Only the
// eight pixels' own bytes are read. (8-bit rows take sixteen pixels at a time
// by comparisons where the palette allows: ClassifyIndexed8.)
constexpr std::size_t kRun = 8;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint64_t kColourBytes32 =
    std::endian::native == std::endian::little ? 0x00FFFFFF00FFFFFFu : 0xFFFFFF00FFFFFF00u;

void FillRun(Cell* out, Cell c) noexcept { std::memset(out, static_cast<int>(c), kRun); }

// The class of pixels x .. x + 7 when they are all white or all black.
template <std::size_t kBytesPerPixel>
std::optional<Cell> ClassOfTrueColourRun(const std::uint8_t* pixels) noexcept {
  std::uint64_t ones = kAllOnes;
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < kBytesPerPixel; ++i) {
    std::uint64_t word = LoadWord64(pixels + 8 * i);
    if constexpr (kBytesPerPixel == 4) word &= kColourBytes32;
    ones &= kBytesPerPixel == 4 ? word | ~kColourBytes32 : word;
    any |= word;
  }
  if (ones == kAllOnes) return Cell::white;
  if (any == 0) return Cell::black;
  return std::nullopt;
}

// Pixels [begin, end) of a stored row of `rowPixels` addressable pixels, at
// 24 or 32 bits: one 4-byte load a pixel. At 24 bits the load of pixel x also
// reads the first byte of pixel x + 1, so the row's last addressable pixel is
// read byte by byte.
template <std::size_t kBytesPerPixel>
void ClassifyTrueColour(const std::uint8_t* row, std::size_t begin, std::size_t end, std::size_t rowPixels,
                        Cell* out) noexcept {
  const std::size_t wordLoads = kBytesPerPixel == 4 ? end : std::min(end, rowPixels - 1);
  std::size_t x = begin;
  while (x < wordLoads) {
    if (end - x >= kRun) {
      if (const auto run = ClassOfTrueColourRun<kBytesPerPixel>(row + kBytesPerPixel * x)) {
        FillRun(out + (x - begin), *run);
        x += kRun;
        continue;
      }
    }
    const std::size_t stop = std::min(wordLoads, x + kRun);
    for (; x < stop; ++x) out[x - begin] = ClassOfPixelBytes(LoadWord(row + kBytesPerPixel * x) & kPixelBytes);
  }
  for (; x < end; ++x) {
    const std::uint8_t* px = row + kBytesPerPixel * x;
    const std::uint8_t bytes[4] = {px[0], px[1], px[2], 0};
    out[x - begin] = ClassOfPixelBytes(LoadWord(bytes) & kPixelBytes);
  }
}

// Most 8-bit maps have a grey or few-colour palette: one or two indices read
// white, one or two black, and the indices past the palette's end read
// black. Such a palette is classified by comparisons.
void CompareIndices(IndexClasses& classes) noexcept {
  const Cell* const table = classes.table;
  unsigned blackFrom = 256;
  while (blackFrom > 0 && table[blackFrom - 1] == Cell::black) --blackFrom;
  unsigned whites = 0, blacks = 0;
  for (unsigned i = 0; i < blackFrom; ++i) {
    const auto index = static_cast<std::uint8_t>(i);
    if (table[i] == Cell::white) {
      if (whites == 2) return;
      classes.white[whites++] = index;
    } else if (table[i] == Cell::black) {
      if (blacks == 2) return;
      classes.black[blacks++] = index;
    }
  }
  // A single index is compared twice.
  if (whites == 1) classes.white[1] = classes.white[0];
  if (blacks == 1) classes.black[1] = classes.black[0];
  classes.compared = true;
  classes.whiteOn = whites != 0 ? 3 : 0;
  classes.blackOn = blacks != 0 ? 1 : 0;
  classes.blackFrom = static_cast<std::uint8_t>(blackFrom == 256 ? 0 : blackFrom);
  classes.beyondOn = blackFrom == 256 ? 0 : 1;
}

void ClassifyIndexed8(const IndexClasses& classes, const std::uint8_t* row, std::size_t begin, std::size_t end,
                      Cell* out) noexcept {
  std::size_t x = begin;
#if defined(__GNUC__)
  if (classes.compared) {
    // wall, less 3 for a white index, plus 1 for a black one.
    static_assert(static_cast<int>(Cell::white) == 0 && static_cast<int>(Cell::wall) == 3 &&
                  static_cast<int>(Cell::black) == 4);
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    const IndexClasses& c = classes;
    const Bytes wall = static_cast<Bytes>(static_cast<std::uint8_t>(Cell::wall) - Bytes{});
    const Bytes white0 = c.white[0] - Bytes{}, white1 = c.white[1] - Bytes{}, whiteOn = c.whiteOn - Bytes{};
    const Bytes black0 = c.black[0] - Bytes{}, black1 = c.black[1] - Bytes{}, blackOn = c.blackOn - Bytes{};
    const Bytes blackFrom = c.blackFrom - Bytes{}, beyondOn = c.beyondOn - Bytes{};
    for (; end - x >= sizeof(Bytes); x += sizeof(Bytes)) {
      Bytes v;
      std::memcpy(&v, row + x, sizeof v);
      const Bytes isWhite = static_cast<Bytes>((v == white0) | (v == white1)) & whiteOn;
      const Bytes isBlack = (static_cast<Bytes>((v == black0) | (v == black1)) & blackOn) |
                            (static_cast<Bytes>(v >= blackFrom) & beyondOn);
      const Bytes cells = wall - isWhite + isBlack;
      std::memcpy(out + (x - begin), &cells, sizeof cells);
    }
  }
#endif
  for (; x < end; ++x) out[x - begin] = classes.table[row[x]];
}

// Pixels [begin, end) of a stored row; out[0] receives pixel begin.
void ClassifyPixels(std::uint32_t bitsPerPixel, const IndexClasses& classes, const std::uint8_t* row,
                    std::size_t begin, std::size_t end, std::size_t rowPixels, Cell* out) noexcept {
  const Cell* const classOfIndex = classes.table;
  switch (bitsPerPixel) {
    case 8: ClassifyIndexed8(classes, row, begin, end, out); break;
    case 4:
      for (std::size_t x = begin; x < end; ++x) out[x - begin] = classOfIndex[(x & 1) == 0 ? row[x / 2] >> 4 : row[x / 2] & 15];
      break;
    case 1:
      for (std::size_t x = begin; x < end; ++x) out[x - begin] = classOfIndex[row[x / 8] >> (7 - (x & 7)) & 1];
      break;
    case 16:
      // Channels read as multiples of 8, so no 16-bit pixel is ever white.
      for (std::size_t x = begin; x < end; ++x) {
        const std::uint32_t word = std::uint32_t{row[2 * x]} | (std::uint32_t{row[2 * x + 1]} & 0x7Fu) << 8;
        out[x - begin] = word == 0 ? Cell::black : Cell::wall;
      }
      break;
    case 24: ClassifyTrueColour<3>(row, begin, end, rowPixels, out); break;
    case 32: ClassifyTrueColour<4>(row, begin, end, rowPixels, out); break;
    default: break;
  }
}

}  // namespace

IndexClasses ClassesOfIndices(const BmpView& map) noexcept {
  IndexClasses classes;
  if (map.BitsPerPixel() > 8) return classes;
  for (std::uint32_t i = 0; i < (1u << map.BitsPerPixel()); ++i) classes.table[i] = ClassOf(map.ColourOfIndex(i));
  if (map.BitsPerPixel() == 8) CompareIndices(classes);
  return classes;
}

GridWindow SearchGrid::AddressableBox(const BmpView* map) noexcept {
  if (map == nullptr) return {};
  const PixelGeometry& geometry = map->geometry;
  const auto width = static_cast<std::int64_t>(geometry.AddressablePixelsInRow(0));
  const auto rows = width == 0 ? 0 : static_cast<std::int64_t>(geometry.AddressableRows());
  return {0, std::int64_t{geometry.height()} - rows, width, std::int64_t{geometry.height()}};
}

SearchGrid::SearchGrid(const BmpView* map, const std::optional<GridWindow>& window, GridStorage& storage,
                       StorageFailure failure, const IndexClasses* classes) noexcept
    : map_(map), mapBox_(AddressableBox(map)), windowed_(window.has_value()) {
  if (map != nullptr && map->BitsPerPixel() <= 8) indexClasses_ = classes != nullptr ? *classes : ClassesOfIndices(*map);
  const GridWindow box = window.value_or(mapBox_);
  left_ = box.left;
  top_ = box.top;
  width_ = static_cast<std::uint64_t>(box.right - box.left);
  height_ = static_cast<std::uint64_t>(box.bottom - box.top);

  const auto count = CheckedMul(width_ + 2, height_ + 2);
  if (!count || *count > SIZE_MAX) {
    failure.Report(count ? *count : UINT64_MAX);
    return;
  }
  stride_ = static_cast<std::size_t>(width_ + 2);
  rows_ = static_cast<std::size_t>(height_ + 2);
  tilesAcross_ = ((stride_ - 1) >> kTileWidthShift) + 1;
  tilesDown_ = ((rows_ - 1) >> kTileHeightShift) + 1;
  // far below the cell count
  if (!storage.Prepare(static_cast<std::size_t>(*count), tilesAcross_ * tilesDown_, failure)) return;
  cells_ = reinterpret_cast<Cell*>(storage.cells());
  cellCount_ = static_cast<std::size_t>(*count);
  classified_ = storage.tileBits();
  classifiedBytes_ = storage.tileBytes();
  // Only a grid of the whole map can be most of it.
  if (!windowed_) tilesBeforeWholeMap_ = std::max(kTilesBeforeWholeMap, tilesAcross_ * tilesDown_ / kWholeMapShare);
}

std::optional<GridWindow> SearchGrid::WindowAround(const BmpView* map, std::int64_t left, std::int64_t top,
                                                   std::int64_t right, std::int64_t bottom) noexcept {
  if (map == nullptr) return std::nullopt;
  const GridWindow box = AddressableBox(map);
  const auto clamp = [](std::int64_t v, std::int64_t low, std::int64_t high) { return std::min(std::max(v, low), high); };
  GridWindow w;
  w.left = clamp(left - kWindowReach, box.left, box.right);
  w.right = clamp(right + kWindowReach, box.left, box.right);
  w.top = clamp(top - kWindowReach, box.top, box.bottom);
  w.bottom = clamp(bottom + kWindowReach, box.top, box.bottom);
  if (w.right <= w.left || w.bottom <= w.top) w.right = w.left, w.bottom = w.top;  // holds nothing of the map
  // A window that is a good part of the map saves nothing worth a second run.
  const std::int64_t windowArea = (w.right - w.left + 2) * (w.bottom - w.top + 2);
  const double boxArea =
      static_cast<double>(box.right - box.left + 2) * static_cast<double>(box.bottom - box.top + 2);
  if (windowArea > kLargestWindow || static_cast<double>(windowArea) * 8 > boxArea) return std::nullopt;
  return w;
}

void SearchGrid::ClassifyNewTile(std::size_t tileX, std::size_t tileY) noexcept {
  const std::size_t tile = tileY * tilesAcross_ + tileX;
  classified_[tile / 8] = static_cast<std::uint8_t>(classified_[tile / 8] | 1u << (tile % 8));

  const TileBounds t = BoundsOf(tileX, tileY);
  for (std::size_t row = t.firstRow; row < t.endRow; ++row) {
    if (row == 0 || row == rows_ - 1) {
      ClassifyFrameSpan(row, t.firstColumn, t.endColumn);
    } else {
      ClassifyRowSpan(row, t.firstColumn, t.endColumn);
    }
  }

  // White cells on the tile's edge may have neighbours in tiles not yet
  // classified; generating one of them prepares the neighbourhood first.
  RewriteEdge(t, Cell::white, Cell::whiteAtTileEdge);
  if (++tilesClassified_ == tilesBeforeWholeMap_) ClassifyRemainingTiles();
}

SearchGrid::TileBounds SearchGrid::BoundsOf(std::size_t tileX, std::size_t tileY) const noexcept {
  TileBounds t;
  t.firstColumn = tileX << kTileWidthShift;
  t.endColumn = std::min(stride_, t.firstColumn + (std::size_t{1} << kTileWidthShift));
  t.firstRow = tileY << kTileHeightShift;
  t.endRow = std::min(rows_, t.firstRow + (std::size_t{1} << kTileHeightShift));
  return t;
}

void SearchGrid::RewriteEdge(const TileBounds& t, Cell from, Cell to) noexcept {
  Cell* const grid = cells();
  const auto rewrite = [&](std::size_t index) {
    if (grid[index] == from) grid[index] = to;
  };
  for (std::size_t column = t.firstColumn; column < t.endColumn; ++column) {
    rewrite(t.firstRow * stride_ + column);
    rewrite((t.endRow - 1) * stride_ + column);
  }
  for (std::size_t row = t.firstRow + 1; row + 1 < t.endRow; ++row) {
    rewrite(row * stride_ + t.firstColumn);
    rewrite(row * stride_ + t.endColumn - 1);
  }
}

void SearchGrid::ClassifyRemainingTiles() noexcept {
  const std::size_t tileWidth = std::size_t{1} << kTileWidthShift;
  for (std::size_t row = 0; row < rows_; ++row) {
    const std::size_t rowTiles = (row >> kTileHeightShift) * tilesAcross_;
    for (std::size_t tileX = 0; tileX < tilesAcross_; ++tileX) {
      const std::size_t tile = rowTiles + tileX;
      if (IsClassified(tile)) continue;
      // Runs of unclassified tiles along the row are classified together.
      std::size_t endTile = tileX + 1;
      while (endTile < tilesAcross_ && !IsClassified(rowTiles + endTile)) ++endTile;
      const std::size_t begin = tileX * tileWidth;
      const std::size_t end = std::min(stride_, endTile * tileWidth);
      if (row == 0 || row == rows_ - 1) {
        ClassifyFrameSpan(row, begin, end);
      } else {
        ClassifyRowSpan(row, begin, end);
      }
      tileX = endTile - 1;
    }
  }
  // Every tile is classified now, so no white cell needs an edge mark: those
  // of the tiles classified one by one before this pass become plain white.
  for (std::size_t tileY = 0; tileY < tilesDown_; ++tileY)
    for (std::size_t tileX = 0; tileX < tilesAcross_; ++tileX)
      if (IsClassified(tileX, tileY)) RewriteEdge(BoundsOf(tileX, tileY), Cell::whiteAtTileEdge, Cell::white);
  std::memset(classified_, 0xFF, classifiedBytes_);
  tilesClassified_ = tilesAcross_ * tilesDown_;
  complete_ = true;
}

void SearchGrid::ClassifyFrameSpan(std::size_t row, std::size_t begin, std::size_t end) noexcept {
  Cell* const out = cells() + row * stride_;
  const std::int64_t y = top_ + static_cast<std::int64_t>(row) - 1;
  for (std::size_t column = begin; column < end; ++column)
    out[column] = FrameCell(left_ + static_cast<std::int64_t>(column) - 1, y);
}

void SearchGrid::ClassifyRowSpan(std::size_t row, std::size_t begin, std::size_t end) noexcept {
  Cell* const out = cells() + row * stride_;
  const std::int64_t y = top_ + static_cast<std::int64_t>(row) - 1;
  std::size_t column = begin;
  if (column == 0) out[column++] = FrameCell(left_ - 1, y);
  const bool rightFrame = end == stride_;
  const std::size_t windowEnd = rightFrame ? end - 1 : end;
  // Grid column c holds pixel left + c - 1 of the stored row; pixels past
  // the row's addressable ones read black.
  const auto storedRow = static_cast<std::uint64_t>(std::int64_t{map_->geometry.height()} - 1 - y);
  const PixelGeometry& geometry = map_->geometry;
  // Only the last addressable row can be short.
  const auto rowPixels = storedRow + 1 < geometry.AddressableRows()
                             ? static_cast<std::size_t>(mapBox_.right)
                             : static_cast<std::size_t>(geometry.AddressablePixelsInRow(storedRow));
  const auto left = static_cast<std::size_t>(left_);
  const std::size_t pixelBegin = left + column - 1;
  const std::size_t pixelEnd = std::min(left + windowEnd - 1, rowPixels);
  if (pixelBegin < pixelEnd) {
    ClassifyPixels(map_->BitsPerPixel(), indexClasses_, map_->pixels + storedRow * geometry.rowSize(), pixelBegin,
                   pixelEnd, rowPixels, out + column);
    column = pixelEnd - left + 1;
  }
  if (column < windowEnd) std::memset(out + column, kBlackByte, windowEnd - column);
  if (rightFrame) out[end - 1] = FrameCell(left_ + static_cast<std::int64_t>(width_), y);
}

void SearchGrid::PrepareNeighbourhood(std::size_t index) noexcept {
  const std::size_t row = index / stride_;
  const std::size_t column = index - row * stride_;
  const std::size_t tileX = column >> kTileWidthShift;
  const std::size_t tileY = row >> kTileHeightShift;
  const std::size_t lastX = (std::size_t{1} << kTileWidthShift) - 1;
  const std::size_t lastY = (std::size_t{1} << kTileHeightShift) - 1;

  // In a window, only the tiles this cell touches, so a short search
  // classifies no ring of tiles around the area it covers. On a grid of the
  // whole map, every tile around this one at once, so that each tile comes
  // this way once.
  const bool ring = !windowed_;
  const std::size_t fromX = (ring || (column & lastX) == 0) && tileX > 0 ? tileX - 1 : tileX;
  const std::size_t toX = (ring || (column & lastX) == lastX) && tileX + 1 < tilesAcross_ ? tileX + 1 : tileX;
  const std::size_t fromY = (ring || (row & lastY) == 0) && tileY > 0 ? tileY - 1 : tileY;
  const std::size_t toY = (ring || (row & lastY) == lastY) && tileY + 1 < tilesDown_ ? tileY + 1 : tileY;
  for (std::size_t y = fromY; y <= toY; ++y)
    for (std::size_t x = fromX; x <= toX; ++x) ClassifyTile(x, y);

  // Once every tile around this one is classified, none of its edge cells
  // needs preparing any more: they become plain white.
  for (std::size_t y = tileY == 0 ? 0 : tileY - 1; y <= tileY + 1 && y < tilesDown_; ++y)
    for (std::size_t x = tileX == 0 ? 0 : tileX - 1; x <= tileX + 1 && x < tilesAcross_; ++x)
      if (!IsClassified(x, y)) return;

  RewriteEdge(BoundsOf(tileX, tileY), Cell::whiteAtTileEdge, Cell::white);
}

}  // namespace gridseek
