// Running out of memory in the search library is a status: every query whose
// storage cannot be had answers GRIDSEEK_OUT_OF_MEMORY, clears what it hands
// back, and leaves the process, the map and the searcher working; with the
// storage back, the same searcher gives the exact answers again.
//
// The storage is taken away in a child process (a death test that must exit
// with 0): its address space is limited just above what it holds (under the
// address sanitizer, whose shadow memory needs the address space, by the
// sanitizer's cap on a single allocation instead).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gridseek_search.h"
#include "support/address_sanitizer.h"
#include "support/bmp_writer.h"
#include "support/search_library.h"

namespace {

using testbmp::Bytes;
using testsearch::Cells;

using testsupport::kAddressSanitizer;

// The child's checks: the first that fails ends it with its message.
void Require(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "out-of-memory child: %s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// The address space the process holds now.
std::uint64_t AddressSpace() {
  unsigned long long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  const int read = std::fscanf(statm, "%llu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Lets the process map at most `more` bytes beyond what it holds; the hard
// limit stays, so that the soft one can be raised again.
void LimitAddressSpace(std::uint64_t more) {
  rlimit limit{};
  Require(getrlimit(RLIMIT_AS, &limit) == 0, "getrlimit");
  limit.rlim_cur = static_cast<rlim_t>(AddressSpace() + more);
  Require(setrlimit(RLIMIT_AS, &limit) == 0, "setrlimit");
}

void LiftAddressSpaceLimit() {
  rlimit limit{};
  Require(getrlimit(RLIMIT_AS, &limit) == 0, "getrlimit");
  limit.rlim_cur = limit.rlim_max;
  Require(setrlimit(RLIMIT_AS, &limit) == 0, "setrlimit");
}

// Runs `child` in a death-test child that must exit with 0. Under the address
// sanitizer the child is a new run of this program with single allocations
// above `capMiB` refused (null, as malloc answers) instead of ending it.
template <class Child>
void InChild(int capMiB, Child child) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* before = std::getenv("ASAN_OPTIONS");
  const std::string saved = before != nullptr ? before : "";
  if (kAddressSanitizer) {
    const std::string options = (saved.empty() ? "" : saved + ":") +
                                "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(capMiB);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  EXPECT_EXIT(
      {
        child();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  if (kAddressSanitizer) {
    if (before != nullptr) {
      setenv("ASAN_OPTIONS", saved.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
  }
  GTEST_FLAG_SET(death_test_style, style);
}

// Bytes in pages of their own (mmap), outside the heap: neither an address
// sanitizer's cap on allocations nor the heap's reuse of freed blocks touches
// them. Zero-filled.
class PageBytes {
 public:
  explicit PageBytes(std::size_t size)
      : size_(size), bytes_(static_cast<std::uint8_t*>(
                         mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {
    if (bytes_ == MAP_FAILED) std::abort();
  }
  ~PageBytes() { munmap(bytes_, size_); }
  PageBytes(const PageBytes&) = delete;
  PageBytes& operator=(const PageBytes&) = delete;
  std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::uint8_t* bytes_;
};

void PutU32At(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The headers of a BMP file of width x height at `bits` bits, with
// `colours` table entries, into `file` (which is as long as the file).
void PutHeaders(PageBytes& file, std::int32_t width, std::int32_t height, std::uint16_t bits,
                std::uint32_t colours) {
  std::uint8_t* b = file.data();
  b[0] = 'B', b[1] = 'M';
  PutU32At(b + 2, static_cast<std::uint32_t>(file.size()));
  PutU32At(b + 10, 54 + 4 * colours);
  PutU32At(b + 14, 40);
  PutU32At(b + 18, static_cast<std::uint32_t>(width));
  PutU32At(b + 22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<std::uint8_t>(bits);
}

// An open 1-bit map of `side` x `side` cells (side a multiple of 32), white
// but for a wall row with a gap at its right end, no ore: its whole-map grid
// takes side² bytes, a window near a corner a few tens of kilobytes.
void PutOpenMap(PageBytes& file, std::int32_t side) {
  PutHeaders(file, side, side, 1, 2);
  std::uint8_t* table = file.data() + 54;
  table[0] = table[1] = table[2] = 0x80;          // index 0: grey wall
  table[4] = table[5] = table[6] = 0xFF;          // index 1: white
  const auto rowSize = static_cast<std::size_t>(side) / 8;
  std::memset(file.data() + 62, 0xFF, rowSize * static_cast<std::size_t>(side));
  std::uint8_t* wallRow = file.data() + 62 + rowSize * static_cast<std::size_t>(side - 1 - side / 2);
  std::memset(wallRow, 0, rowSize);
  wallRow[rowSize - 1] = 1;  // the gap: the row's last pixel
}

std::pair<int, Cells> Path(gridseek_searcher* searcher, gridseek_map* map, std::int32_t sx, std::int32_t sy,
                           std::int32_t gx, std::int32_t gy, unsigned flags = 0) {
  const std::int32_t* cells = reinterpret_cast<const std::int32_t*>(std::uintptr_t{8});
  std::size_t count = 99;
  const int status = gridseek_find_path(searcher, map, sx, sy, gx, gy, flags, &cells, &count);
  if (status != GRIDSEEK_OK && status != GRIDSEEK_NEAREST_ONLY) {
    Require(cells == nullptr && count == 0, "a failed path query left cells behind");
    return {status, {}};
  }
  return {status, testsearch::CellsOf(cells, count)};
}

constexpr std::int32_t kSide = 4096;  // a whole-map grid of 16 MiB

// Each kind of query on a map whose whole grid cannot be had. The maps are
// borrowed, so that opening them takes no storage.
TEST(SearchLibraryOutOfMemory, EveryQueryThatCannotHaveItsStorageSaysSo) {
  PageBytes file(62 + std::size_t{kSide} * kSide / 8);  // 2 MiB
  PutOpenMap(file, kSide);
  PageBytes bigFile(54 + std::size_t{2048} * 2048 * 3);  // 12 MiB, black
  PutHeaders(bigFile, 2048, 2048, 24, 0);
  InChild(1, [&] {
    gridseek_map* borrowed = nullptr;
    Require(gridseek_map_open(file.data(), file.size(), GRIDSEEK_MAP_BORROW, &borrowed) == GRIDSEEK_OK,
            "the map opens");
    const std::unique_ptr<gridseek_map, void (*)(gridseek_map*)> map(borrowed, gridseek_map_close);
    gridseek_searcher* searcher = nullptr;
    gridseek_searcher* second = nullptr;
    gridseek_paths* paths = nullptr;
    Require(gridseek_searcher_new(&searcher) == GRIDSEEK_OK && gridseek_searcher_new(&second) == GRIDSEEK_OK &&
                gridseek_paths_new(&paths) == GRIDSEEK_OK,
            "handles");
    // What the queries answer with storage enough, from another searcher that
    // keeps what it took, so that nothing it freed can serve the others.
    gridseek_searcher* reference = nullptr;
    Require(gridseek_searcher_new(&reference) == GRIDSEEK_OK, "reference searcher");
    const std::int32_t far = kSide - 1;
    const auto near = Path(reference, map.get(), 1, 1, 20, 9);
    Require(near.first == GRIDSEEK_OK, "a near path");
    std::pair<int, Cells> whole;
    if (!kAddressSanitizer) {
      whole = Path(reference, map.get(), 0, 0, far, far);
      Require(whole.first == GRIDSEEK_OK, "the corner-to-corner path");
      LimitAddressSpace(std::uint64_t{8} << 20);
    }

    const auto nearStill = [&](const char* after) {
      Require(Path(searcher, map.get(), 1, 1, 20, 9) == near, std::string("a near path after ") + after);
    };
    Require(Path(searcher, map.get(), 0, 0, far, far).first == GRIDSEEK_OUT_OF_MEMORY, "corner to corner");
    nearStill("corner to corner");
    Require(Path(searcher, map.get(), 0, 0, far, -5, GRIDSEEK_NEAREST).first == GRIDSEEK_OUT_OF_MEMORY, "nearest");
    nearStill("nearest");
    std::int32_t hit[3] = {7, 7, 7};
    Require(gridseek_find_ore(searcher, map.get(), kSide / 4, kSide / 4, hit) == GRIDSEEK_OUT_OF_MEMORY, "ore");
    nearStill("ore");
    for (const unsigned kind : {unsigned{GRIDSEEK_TREE_PATH}, unsigned{GRIDSEEK_TREE_ORE}}) {
      std::uint64_t reached = 5;
      Require(gridseek_search_tree(searcher, map.get(), 3, 3, kind, nullptr, nullptr, &reached) ==
                      GRIDSEEK_OUT_OF_MEMORY &&
                  reached == 0,
              "tree");
      nearStill("a tree");
    }
    const std::int32_t goals[4] = {20, 9, far, far};
    Require(gridseek_find_paths(searcher, map.get(), 1, 1, goals, 2, 0, paths) == GRIDSEEK_OUT_OF_MEMORY &&
                gridseek_paths_count(paths) == 0 && gridseek_paths_offsets(paths)[0] == 0,
            "many goals");
    nearStill("many goals");
    const std::int32_t pairs[8] = {1, 1, 20, 9, 0, 0, far, far};
    gridseek_searcher* both[2] = {searcher, second};
    Require(gridseek_find_many(both, 2, map.get(), pairs, 2, 0, paths) == GRIDSEEK_OUT_OF_MEMORY &&
                gridseek_paths_count(paths) == 0,
            "batch");
    nearStill("a batch");
    gridseek_map* opened = reinterpret_cast<gridseek_map*>(std::uintptr_t{8});
    Require(gridseek_map_open(bigFile.data(), bigFile.size(), GRIDSEEK_MAP_COPY, &opened) == GRIDSEEK_OUT_OF_MEMORY &&
                opened == nullptr,
            "a copy of 12 MiB");
    Require(gridseek_map_open_read(file.data(), file.size(), nullptr, 0, 0, 0, &opened) == GRIDSEEK_OUT_OF_MEMORY &&
                opened == nullptr,
            "a read picture of 48 MiB");
    Require(gridseek_map_open(bigFile.data(), bigFile.size(), GRIDSEEK_MAP_BORROW, &opened) == GRIDSEEK_OK,
            "a borrowed map needs no copy");
    gridseek_map_close(opened);

    if (!kAddressSanitizer) {
      // Storage back: the same searchers answer exactly.
      LiftAddressSpaceLimit();
      Require(Path(searcher, map.get(), 0, 0, far, far) == whole, "corner to corner, storage back");
      Require(gridseek_find_many(both, 2, map.get(), pairs, 2, 0, paths) == GRIDSEEK_OK &&
                  gridseek_paths_count(paths) == 2,
              "batch, storage back");
    }
    gridseek_paths_free(paths);
    gridseek_searcher_free(searcher);
    gridseek_searcher_free(second);
    gridseek_searcher_free(reference);
  });
}

// Whether an answer is `expected`, compared where it lies: nothing is
// allocated, so the check itself cannot run out of storage.
bool IsAnswer(int status, const std::int32_t* cells, std::size_t count, const std::pair<int, Cells>& expected) {
  if (status != expected.first || count != expected.second.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (cells[2 * i] != expected.second[i].first || cells[2 * i + 1] != expected.second[i].second) return false;
  }
  return true;
}

// Limits from a little above what the process holds to past what a query
// needs, a step at a time, so that storage runs out at each place in turn
// (grid, tile bits, queues as they grow, the path's cells, the batch's
// threads and lists): each answer is the exact one or GRIDSEEK_OUT_OF_MEMORY,
// never a wrong one, and the process goes on.
TEST(SearchLibraryOutOfMemory, EveryLimitGivesTheExactAnswerOrTheStatus) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address space cannot be limited under the address sanitizer";
  // A 1-bit maze of 1024 x 1024 cells, its corridors joined at alternate
  // ends: a whole-map grid of 1 MiB and a path of half a million cells.
  constexpr std::int32_t kSize = 1024;
  testbmp::Image image(kSize, kSize, 1, 1);
  image.palette = {0x808080, 0xFFFFFF};
  for (std::int32_t y = 1; y < kSize; y += 2) {
    for (std::int32_t x = 0; x < kSize; ++x) image.at(x, y) = 0;
    image.at(y % 4 == 1 ? kSize - 1 : 0, y) = 1;
  }
  const Bytes file = testbmp::Write(image);
  InChild(0, [&] {
    testsearch::Map map(file);
    Require(map.status() == GRIDSEEK_OK, "the map opens");
    gridseek_searcher* reference = nullptr;
    Require(gridseek_searcher_new(&reference) == GRIDSEEK_OK, "reference searcher");
    // The maze's whole way, and two corridors for a batch.
    const auto whole = Path(reference, map.get(), 0, 0, 0, kSize - 2);
    Require(whole.first == GRIDSEEK_OK && whole.second.size() > kSize * kSize / 4, "the maze's path");
    const std::int32_t pairs[8] = {5, 0, kSize - 50, 0, kSize - 1, 2, 0, 2};
    const std::pair<int, Cells> expected[2] = {Path(reference, map.get(), pairs[0], pairs[1], pairs[2], pairs[3]),
                                               Path(reference, map.get(), pairs[4], pairs[5], pairs[6], pairs[7])};

    int exact = 0, outOfMemory = 0, batchExact = 0, batchOutOfMemory = 0;
    char step[64];
    for (std::uint64_t more = 0; more <= (std::uint64_t{12} << 20); more += std::uint64_t{256} << 10) {
      std::snprintf(step, sizeof step, "at %llu KiB more", static_cast<unsigned long long>(more >> 10));
      LimitAddressSpace(more);
      gridseek_searcher* searchers[2] = {nullptr, nullptr};
      gridseek_paths* paths = nullptr;
      // Even the handles may not be had at the first steps: that too is a status.
      if (gridseek_searcher_new(&searchers[0]) == GRIDSEEK_OK && gridseek_searcher_new(&searchers[1]) == GRIDSEEK_OK &&
          gridseek_paths_new(&paths) == GRIDSEEK_OK) {
        const std::int32_t* cells = nullptr;
        std::size_t count = 0;
        const int status = gridseek_find_path(searchers[0], map.get(), 0, 0, 0, kSize - 2, 0, &cells, &count);
        Require(IsAnswer(status, cells, count, whole) ||
                    (status == GRIDSEEK_OUT_OF_MEMORY && cells == nullptr && count == 0),
                step);
        (status == GRIDSEEK_OK ? exact : outOfMemory) += 1;
        const int batch = gridseek_find_many(searchers, 2, map.get(), pairs, 2, 0, paths);
        (batch == GRIDSEEK_OK ? batchExact : batchOutOfMemory) += 1;
        if (batch == GRIDSEEK_OK) {
          Require(gridseek_paths_count(paths) == 2, step);
          for (std::size_t i = 0; i < 2; ++i) {
            const int answer = gridseek_paths_get(paths, i, &cells, &count);
            Require(IsAnswer(answer, cells, count, expected[i]), step);
          }
        } else {
          Require(batch == GRIDSEEK_OUT_OF_MEMORY && gridseek_paths_count(paths) == 0, step);
        }
      }
      gridseek_paths_free(paths);
      gridseek_searcher_free(searchers[0]);
      gridseek_searcher_free(searchers[1]);
    }
    LiftAddressSpaceLimit();
    Require(exact > 0 && outOfMemory > 0 && batchExact > 0 && batchOutOfMemory > 0,
            "the limits span both outcomes of both queries (paths: " + std::to_string(exact) + " exact, " +
                std::to_string(outOfMemory) + " out of memory; batches: " + std::to_string(batchExact) + ", " +
                std::to_string(batchOutOfMemory) + ")");
    gridseek_searcher_free(reference);
  });
}

}  // namespace
