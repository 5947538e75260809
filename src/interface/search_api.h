#pragma once
// The search library's C interface as its own sources see it: the public
// header with its functions exported, and the objects behind its handles.

#if defined(_WIN32)
#define GRIDSEEK_SEARCH_API __declspec(dllexport)
#else
#define GRIDSEEK_SEARCH_API __attribute__((visibility("default")))
#endif
#include "gridseek_search.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bitmap/bmp_view.h"
#include "common/byte_sequence.h"
#include "common/growing_buffer.h"
#include "search/grid_run.h"
#include "search/many_goals.h"
#include "search/search_grid.h"
#include "search/search_scratch.h"

// A map read once: the BMP bytes (its own copy, or the caller's), their view,
// and what the searches would otherwise work out at every call.
struct gridseek_map {
  gridseek::ByteSequence copy;  // empty when the bytes are borrowed
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  gridseek::BmpView view;
  // Pixel-area bytes that are the file's headers or its colour table (at 1,
  // 4 and 8 bits, where pixels index it) too, with a bfOffBits that points
  // into them: writes there are refused, so that the map stays what its
  // bytes say.
  std::uint64_t headerBytesInPixels = 0;
  gridseek::IndexClasses classes;
  bool marksReadBlack = false;

  gridseek::SearchMap ForSearch() const noexcept { return {&view, &classes}; }
};

// The scratch of one thread's queries and the cells of its last answer.
struct gridseek_searcher {
  bool outOfMemory = false;
  gridseek::SearchScratch scratch{gridseek::StorageFailure(&outOfMemory)};
  gridseek::GrowingBuffer<std::int32_t> cells;
  gridseek::PathList batch;  // a batch's answers from this searcher's thread
};

struct gridseek_paths {
  gridseek::PathList list;
};

namespace gridseek {

// The status of a path answer.
int StatusOf(PathAnswer answer) noexcept;

// Reads `size` bytes at `bytes` into a new map that owns `copy` (or, when it
// is empty, borrows the bytes): GRIDSEEK_OK, a map status, or out of memory.
int OpenMap(std::uint8_t* bytes, std::size_t size, ByteSequence copy, gridseek_map** map) noexcept;

}  // namespace gridseek
