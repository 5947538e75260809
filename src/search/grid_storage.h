#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_sequence.h"
#include "common/storage_failure.h"

namespace gridseek {

// The storage of a search grid: its cells and a bit per tile. A search of the
// exports gets a new one and drops it when done; a searcher of the search
// library keeps one for windows and one for whole maps, reused by every query
// it runs, so that once warm a query allocates nothing.
class GridStorage {
 public:
  // Whole-map grids may get huge pages; windows are filled piecemeal and get
  // plain heap blocks, which commit memory only where they are written.
  enum class Kind { window, wholeMap };

  explicit GridStorage(Kind kind) noexcept : kind_(kind) {}

  // Room for `cellCount` cells (contents unspecified) and `tileCount` tiles,
  // none of them classified. Keeps what it holds when that is large enough.
  // False when the storage cannot be had (reported to `failure`).
  bool Prepare(std::size_t cellCount, std::size_t tileCount, StorageFailure failure) noexcept;

  std::uint8_t* cells() noexcept { return cells_.data(); }
  std::uint8_t* tileBits() noexcept { return tileBits_.data(); }
  std::size_t tileBytes() const noexcept { return tileBytes_; }
  // Bytes held, for figures.
  std::size_t bytesHeld() const noexcept { return cells_.size() + tileBits_.size(); }

 private:
  Kind kind_;
  ByteSequence cells_;
  ByteSequence tileBits_;
  std::size_t tileBytes_ = 0;
};

}  // namespace gridseek
