#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bitmap/bmp_view.h"
#include "common/storage_failure.h"
#include "search/cell.h"
#include "search/grid_storage.h"

namespace gridseek {

// A part of the map, in map coordinates: [left, right) x [top, bottom).
struct GridWindow {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

// What each palette index of a 1-, 4- or 8-bit map reads as: a table, and
// for most 8-bit palettes the same rule as comparisons (one or two indices
// read white, one or two black, and every index from blackFrom on black),
// which classify sixteen pixels at a time where the table takes one.
struct IndexClasses {
  Cell table[256] = {};
  bool compared = false;
  std::uint8_t white[2] = {}, whiteOn = 0;  // whiteOn: 3 when some index reads white
  std::uint8_t black[2] = {}, blackOn = 0;  // below blackFrom; blackOn: 1 when some does
  std::uint8_t blackFrom = 0, beyondOn = 0;  // beyondOn: 1 when indices from blackFrom read black
};

// What the palette indices of a 1-, 4- or 8-bit map read as (nothing for
// other depths). Made once per map by a caller that keeps the map.
IndexClasses ClassesOfIndices(const BmpView& map) noexcept;

// What the cells of a map read as, one byte a cell, so that the searches
// probe memory instead of decoding pixels.
//
// The grid covers the box of addressable pixels (every other position reads
// 0: outside the picture, beyond a short pixel area, or in a map that did not
// load) plus a one-cell frame that reads black, so a probe of any neighbour of
// a box cell needs no bounds test. Grid rows run top to bottom like y.
//
// Cells are classified lazily, a tile at a time, so that a search pays for
// the part of the map it reaches, not for the map: the grid's storage is
// allocated but not written, and untouched tiles never commit memory. The
// rule that keeps the probes free of checks: a cell that is queued has all
// eight neighbours classified. A white cell inside a tile has its neighbours
// in that tile; a white cell on a tile's edge reads `whiteAtTileEdge`, which
// the probes take for white, and generating it classifies the tiles around
// its tile first (PrepareNeighbourhood), once per tile.
class SearchGrid {
 public:
  // The grid of the map's pixels, read where they lie (the view must outlive
  // the grid); `map` is null for a map that does not load, whose every
  // position reads 0. Nothing is classified yet.
  //
  // A windowed grid holds only the addressable positions inside `window`:
  // its frame reads beyondWindow where the map goes on, and a search that
  // generates such a cell has left the window and is run again on the whole
  // grid. A search that stays near its start so never touches (nor commits
  // memory for) the rows of a wide map far from it.
  //
  // The cells live in `storage`, which the grid prepares and which must
  // outlive it. `classes` is what the map's palette indices read as, when the
  // caller has it at hand (ClassesOfIndices). When the storage cannot be had
  // (only when `failure` reports rather than ends the process), failed() is
  // true and the grid must not be used.
  SearchGrid(const BmpView* map, const std::optional<GridWindow>& window, GridStorage& storage,
             StorageFailure failure = {}, const IndexClasses* classes = nullptr) noexcept;
  bool failed() const noexcept { return cells_ == nullptr; }

  // A window of about kWindowReach cells around [left, right) x [top, bottom),
  // or nullopt when the whole map is not much larger than that.
  static std::optional<GridWindow> WindowAround(const BmpView* map, std::int64_t left, std::int64_t top,
                                                std::int64_t right, std::int64_t bottom) noexcept;

  // The cells: only those of classified tiles may be read or written.
  Cell* cells() noexcept { return cells_; }
  const Cell* cells() const noexcept { return cells_; }
  std::size_t stride() const noexcept { return stride_; }
  std::size_t cellCount() const noexcept { return cellCount_; }

  // Grid index of (x, y) when it lies in the window; coordinates are taken
  // exactly (64 bits), so a sum that would wrap in 32 bits lands outside.
  std::optional<std::size_t> IndexOf(std::int64_t x, std::int64_t y) const noexcept {
    const std::int64_t gx = x - left_;
    const std::int64_t gy = y - top_;
    if (gx < 0 || static_cast<std::uint64_t>(gx) >= width_ || gy < 0 || static_cast<std::uint64_t>(gy) >= height_)
      return std::nullopt;
    return (static_cast<std::size_t>(gy) + 1) * stride_ + static_cast<std::size_t>(gx) + 1;
  }
  std::int32_t XOf(std::size_t index) const noexcept {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(index % stride_) - 1 + left_);
  }
  std::int32_t YOf(std::size_t index) const noexcept {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(index / stride_) - 1 + top_);
  }

  // Grid index of neighbour d of (x, y), a cell that may lie anywhere, with
  // its tile classified; nullopt outside the window. A window always holds
  // the neighbours of the start that the map holds.
  std::optional<std::size_t> ClassifiedNeighbour(std::int32_t x, std::int32_t y, unsigned d) noexcept {
    const auto n = IndexOf(std::int64_t{x} + kNeighbourDx[d], std::int64_t{y} + kNeighbourDy[d]);
    if (n) Classify(*n);
    return n;
  }

  // Classifies the tile that holds cell `index`, unless it is already.
  void Classify(std::size_t index) noexcept {
    const std::size_t row = index / stride_;
    const std::size_t column = index - row * stride_;
    ClassifyTile(column >> kTileWidthShift, row >> kTileHeightShift);
  }

  // Called when a cell reading whiteAtTileEdge is generated: classifies the
  // tiles that hold its neighbours, and once all tiles around its tile are
  // classified, turns that tile's edge cells into plain white, so none of
  // them comes this way again.
  [[gnu::noinline]] void PrepareNeighbourhood(std::size_t index) noexcept;

  // True once every tile is classified and no cell reads whiteAtTileEdge or
  // beyondWindow: from then on a probe needs to tell white from the rest only.
  bool complete() const noexcept { return complete_; }

  // The map positions the grid holds, without its frame: grid row r + 1 and
  // column c + 1 hold (left + c, top + r).
  GridWindow box() const noexcept {
    return {left_, top_, left_ + static_cast<std::int64_t>(width_), top_ + static_cast<std::int64_t>(height_)};
  }

  // Whether the cell in grid row `row` and column `column` has been
  // classified: only then may it be read.
  bool IsClassifiedAt(std::size_t row, std::size_t column) const noexcept {
    return IsClassified(column >> kTileWidthShift, row >> kTileHeightShift);
  }

 private:
  // Tiles are 64 cells wide (a cache line of a row) and 16 rows tall.
  static constexpr unsigned kTileWidthShift = 6;
  static constexpr unsigned kTileHeightShift = 4;

  bool IsClassified(std::size_t tile) const noexcept { return (classified_[tile / 8] >> (tile % 8) & 1) != 0; }
  bool IsClassified(std::size_t tileX, std::size_t tileY) const noexcept {
    return IsClassified(tileY * tilesAcross_ + tileX);
  }
  void ClassifyTile(std::size_t tileX, std::size_t tileY) noexcept {
    if (!IsClassified(tileX, tileY)) ClassifyNewTile(tileX, tileY);
  }
  [[gnu::noinline]] void ClassifyNewTile(std::size_t tileX, std::size_t tileY) noexcept;

  // The grid rows and columns a tile covers: [first, end).
  struct TileBounds {
    std::size_t firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
  };
  TileBounds BoundsOf(std::size_t tileX, std::size_t tileY) const noexcept;
  // Cells on the tile's edge that read `from` read `to` afterwards.
  void RewriteEdge(const TileBounds& tile, Cell from, Cell to) noexcept;

  // Columns [begin, end) of grid row `row`, which lies in the window.
  void ClassifyRowSpan(std::size_t row, std::size_t begin, std::size_t end) noexcept;

  // A search that has classified a sixteenth of the map's tiles is taken to be
  // one that floods most of it: the rest is classified in one pass in storage
  // order, which streams through the map at a fraction of the cost per cell
  // of tiles met one by one, and bounds what is classified ahead of the
  // search to fifteen times what the search has reached.
  static constexpr std::size_t kWholeMapShare = 16;
  // ... and at least this many tiles (64 Ki cells), so that a short search on
  // a small map, which gets no window, stays short.
  static constexpr std::size_t kTilesBeforeWholeMap = 64;
  void ClassifyRemainingTiles() noexcept;

  // How far a window reaches beyond the cells it is made around.
  static constexpr std::int64_t kWindowReach = 128;
  // A larger window would touch as many rows of a wide map as the whole grid.
  static constexpr std::int64_t kLargestWindow = std::int64_t{1} << 22;

  // The map's box of addressable positions (empty for a map that does not
  // load): every other position reads black.
  static GridWindow AddressableBox(const BmpView* map) noexcept;

  // What a frame cell at map position (x, y) reads as.
  Cell FrameCell(std::int64_t x, std::int64_t y) const noexcept {
    return x >= mapBox_.left && x < mapBox_.right && y >= mapBox_.top && y < mapBox_.bottom ? Cell::beyondWindow
                                                                                            : Cell::black;
  }
  void ClassifyFrameSpan(std::size_t row, std::size_t begin, std::size_t end) noexcept;

  const BmpView* map_ = nullptr;
  GridWindow mapBox_;  // AddressableBox(map_)
  bool windowed_ = false;
  bool complete_ = false;
  std::size_t tilesClassified_ = 0;
  std::size_t tilesBeforeWholeMap_ = SIZE_MAX;  // never, in a window
  Cell* cells_ = nullptr;
  std::size_t cellCount_ = 0;
  std::uint8_t* classified_ = nullptr;  // one bit per tile
  std::size_t classifiedBytes_ = 0;
  std::size_t stride_ = 2;
  std::size_t rows_ = 2;
  std::size_t tilesAcross_ = 1;
  std::size_t tilesDown_ = 1;
  std::uint64_t width_ = 0;   // of the window
  std::uint64_t height_ = 0;
  std::int64_t left_ = 0;  // x of the window's first column
  std::int64_t top_ = 0;   // y of the window's first row
  IndexClasses indexClasses_;  // of a 1-, 4- or 8-bit map
};

}  // namespace gridseek
