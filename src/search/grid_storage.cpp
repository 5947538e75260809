/*
 * Grows the cell block only when it is too small, grows the tile bits the same way, and clears the
 * bits in use on every call.
 */
#include "search/grid_storage.h"

#include <cstring>
#include <optional>

namespace gridseek {

bool GridStorage::Prepare(std::size_t cellCount, std::size_t tileCount, StorageFailure failure) noexcept {
  // One bit per tile plus a spare byte: 16 tiles take 16 / 8 + 1 = 3 bytes.
  const std::size_t tileBytes = tileCount / 8 + 1;
  if (cells_.size() < cellCount) {
    cells_ = ByteSequence();  // the old block goes first: a large grid does not need two
    std::optional<ByteSequence> cells = kind_ == Kind::window ? ByteSequence::TryAllocateSparse(cellCount)
                                                              : ByteSequence::TryAllocate(cellCount);
    if (!cells) {
      failure.Report(cellCount);
      return false;
    }
    cells_ = std::move(*cells);
  }
  if (tileBits_.size() < tileBytes) {
    std::optional<ByteSequence> bits = ByteSequence::TryAllocate(tileBytes);
    if (!bits) {
      failure.Report(tileBytes);
      return false;
    }
    tileBits_ = std::move(*bits);
  }
  tileBytes_ = tileBytes;
  // Every tile starts unclassified even when storage is reused; cells keep their old contents.
  std::memset(tileBits_.data(), 0, tileBytes);
  return true;
}

}  // namespace gridseek
