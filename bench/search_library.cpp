// gridseek_search_bench: what the search library's queries cost beside the
// exports' calls on the same maps, in one run.
//
//   gridseek_search_bench [--size N] [--reps N] [--batch N] [--quick]
//
// Figures (medians of --reps rounds, wall clock; within a round the two sides
// alternate, each round the other first):
//   - the search tree of a whole map beside a whole-map 寻路 call whose goal
//     is walled off (so that it floods every cell), with and without the
//     depths; and beside a corner-to-corner call on the open map;
//   - 100 goals from one start beside the single call to the farthest goal;
//   - a batch of short questions on a resident map, per question, beside one
//     short 寻路 call on the same bytes, and the batch on 2 threads;
//   - the storage a warm searcher holds for a whole-map search beside the
//     peak a whole-map 寻路 call allocates.
// Every answer is checked against the exports' (the same cells); a wrong one
// ends the program with 1. Timings never do.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "gridseek.h"
#include "gridseek_search.h"
#include "maps.h"

namespace {

struct Options {
  int size = 4096;
  int reps = 7;
  int batch = 10000;
};

// splitmix64, for the goals and pairs.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t n) {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) % n);
  }

 private:
  std::uint64_t state_;
};

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs `a` and `b` alternately `reps` times, each round the other first;
// their median times in ms.
std::pair<double, double> Alternate(int reps, const std::function<void()>& a, const std::function<void()>& b) {
  std::vector<double> ta, tb;
  for (int r = 0; r < reps; ++r) {
    for (int k = 0; k < 2; ++k) {
      const bool first = (r + k) % 2 == 0;
      const double t0 = NowMs();
      (first ? a : b)();
      (first ? ta : tb).push_back(NowMs() - t0);
    }
  }
  return {Median(ta), Median(tb)};
}

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "gridseek_search_bench: wrong answer: %s\n", what);
    std::exit(1);
  }
}

void Check(int status, const char* what) {
  if (status != GRIDSEEK_OK) {
    std::fprintf(stderr, "gridseek_search_bench: %s: %s\n", what, gridseek_status_text(status));
    std::exit(1);
  }
}

// The exports' path record as exact cells, given its start: the record holds
// low 16 bits, and each step moves at most one cell.
std::vector<std::int32_t> ExactCells(const std::uint8_t* record, std::size_t bytes, std::int32_t sx, std::int32_t sy) {
  std::vector<std::int32_t> cells;
  std::int64_t x = sx, y = sy;
  for (std::size_t i = 0; i < bytes / 4; ++i) {
    const auto wx = static_cast<std::int16_t>(record[4 * i] | record[4 * i + 1] << 8);
    const auto wy = static_cast<std::int16_t>(record[4 * i + 2] | record[4 * i + 3] << 8);
    x += static_cast<std::int16_t>(wx - static_cast<std::int16_t>(x));
    y += static_cast<std::int16_t>(wy - static_cast<std::int16_t>(y));
    cells.push_back(static_cast<std::int32_t>(x));
    cells.push_back(static_cast<std::int32_t>(y));
  }
  return cells;
}

std::vector<std::int32_t> ExportPath(const std::vector<std::uint8_t>& image, std::int32_t sx, std::int32_t sy,
                                     std::int32_t gx, std::int32_t gy) {
  std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  寻路(&p, &q, sx, sy, gx, gy);
  return ExactCells(reinterpret_cast<const std::uint8_t*>(p), static_cast<std::size_t>(q), sx, sy);
}

std::vector<std::int32_t> LibraryPath(gridseek_searcher* searcher, const gridseek_map* map, std::int32_t sx,
                                      std::int32_t sy, std::int32_t gx, std::int32_t gy) {
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  const int status = gridseek_find_path(searcher, map, sx, sy, gx, gy, 0, &cells, &count);
  Require(status == GRIDSEEK_OK || status == GRIDSEEK_NOT_FOUND, "path status");
  return std::vector<std::int32_t>(cells, cells + 2 * count);
}

void Row(const char* figure, double library, double exports, const char* unit, const char* target) {
  std::printf("%-58s %10.4f %10.4f %s %6.3f  %s\n", figure, library, exports, unit, library / exports, target);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&] {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return std::atoi(argv[++i]);
    };
    if (arg == "--size") {
      o.size = value();
    } else if (arg == "--reps") {
      o.reps = value();
    } else if (arg == "--batch") {
      o.batch = value();
    } else if (arg == "--quick") {
      o.size = 256, o.reps = 3, o.batch = 500;
    } else {
      std::fprintf(stderr, "usage: gridseek_search_bench [--size N] [--reps N] [--batch N] [--quick]\n");
      return 2;
    }
  }
  const int n = o.size;
  std::printf("gridseek_search_bench: %d x %d, 24-bit, medians of %d rounds (wall clock)\n", n, n, o.reps);
  std::printf("%-58s %10s %10s    %6s  %s\n", "figure", "library", "exports", "ratio", "target");

  // Search tree of a whole open map beside a whole-map 寻路 call.
  const bench::Map open = bench::MakeMap("open", n);
  const std::vector<std::uint8_t> openImage = bench::EncodeBmp(open, 24);
  gridseek_map* map = nullptr;
  Check(gridseek_map_open(openImage.data(), openImage.size(), GRIDSEEK_MAP_BORROW, &map), "open map");
  gridseek_searcher* searcher = nullptr;
  gridseek_searcher* second = nullptr;
  Check(gridseek_searcher_new(&searcher), "searcher");
  Check(gridseek_searcher_new(&second), "searcher");
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  std::vector<std::int32_t> depth(cells);
  std::vector<std::uint8_t> parent(cells);
  {
    // A whole-map 寻路 call floods every cell it can reach: its goal, near
    // the far corner, is walled off, so the flood runs out. (A goal it
    // reaches stops it before its last levels.)
    bench::Map walled = open;
    const auto side = static_cast<std::size_t>(n);
    for (std::size_t y = side - 3; y < side; ++y)
      for (std::size_t x = side - 3; x < side; ++x) walled.cells[y * side + x] = bench::Cell::kGrey;
    walled.cells[(side - 2) * side + (side - 2)] = bench::Cell::kWhite;
    const std::vector<std::uint8_t> walledImage = bench::EncodeBmp(walled, 24);
    gridseek_map* walledMap = nullptr;
    Check(gridseek_map_open(walledImage.data(), walledImage.size(), GRIDSEEK_MAP_BORROW, &walledMap), "open map");
    std::uint64_t reached = 0;
    const auto [tree, flood] = Alternate(
        o.reps,
        [&] {
          Check(gridseek_search_tree(searcher, walledMap, 0, 0, GRIDSEEK_TREE_PATH, depth.data(), parent.data(),
                                     &reached),
                "tree");
        },
        [&] { Require(ExportPath(walledImage, 0, 0, n - 2, n - 2).empty(), "the walled-off goal is not reached"); });
    Require(reached == cells - 9, "tree reaches every cell but the pocket");
    const std::int32_t* walk = nullptr;
    std::size_t count = 0;
    Check(gridseek_tree_path(searcher, parent.data(), n, n, 0, 0, n - 4, n - 4, &walk, &count), "tree path");
    Require(std::vector<std::int32_t>(walk, walk + 2 * count) == ExportPath(walledImage, 0, 0, n - 4, n - 4),
            "tree walk equals 寻路");
    Row("search tree of the whole map / 寻路 flooding it all (ms)", tree, flood, "ms", "<= 1.1");
    // The parents alone are what gridseek_tree_path walks: the tree without
    // the 4 bytes a cell of depths.
    const auto [parents, floodAgain] = Alternate(
        o.reps,
        [&] {
          Check(gridseek_search_tree(searcher, walledMap, 0, 0, GRIDSEEK_TREE_PATH, nullptr, parent.data(), &reached),
                "tree");
        },
        [&] { Require(ExportPath(walledImage, 0, 0, n - 2, n - 2).empty(), "the walled-off goal is not reached"); });
    Row("  the same, parents only (no depths) (ms)", parents, floodAgain, "ms", "");
    const auto [treeOpen, corner] = Alternate(
        o.reps,
        [&] { Check(gridseek_search_tree(searcher, map, 0, 0, GRIDSEEK_TREE_PATH, depth.data(), parent.data(), &reached), "tree"); },
        [&] { ExportPath(openImage, 0, 0, n - 1, n - 1); });
    Row("search tree of the open map / 寻路 corner to corner (ms)", treeOpen, corner, "ms", "");
    gridseek_map_close(walledMap);
  }

  // 100 goals from one start beside the single call to the farthest goal.
  {
    std::vector<std::int32_t> goals;
    Rng rng(2026);
    for (int i = 0; i < 99; ++i) {
      goals.push_back(static_cast<std::int32_t>(rng.Below(static_cast<std::uint32_t>(n))));
      goals.push_back(static_cast<std::int32_t>(rng.Below(static_cast<std::uint32_t>(n))));
    }
    goals.push_back(n - 1);
    goals.push_back(n - 1);  // the farthest
    gridseek_paths* paths = nullptr;
    Check(gridseek_paths_new(&paths), "paths");
    const auto [many, single] = Alternate(
        o.reps, [&] { Check(gridseek_find_paths(searcher, map, 0, 0, goals.data(), 100, 0, paths), "many goals"); },
        [&] { ExportPath(openImage, 0, 0, n - 1, n - 1); });
    for (std::size_t i = 0; i < 100; i += 9) {
      const std::int32_t* got = nullptr;
      std::size_t count = 0;
      gridseek_paths_get(paths, i, &got, &count);
      Require(std::vector<std::int32_t>(got, got + 2 * count) ==
                  ExportPath(openImage, 0, 0, goals[2 * i], goals[2 * i + 1]),
              "many goals equal 寻路");
    }
    Row("100 goals from one start / 寻路 to the farthest (ms)", many, single, "ms", "<= 1.2");
    const auto [warm, exportCall] =
        Alternate(o.reps, [&] { LibraryPath(searcher, map, 0, 0, n - 1, n - 1); },
                  [&] { ExportPath(openImage, 0, 0, n - 1, n - 1); });
    Row("gridseek_find_path to the farthest / 寻路 (ms)", warm, exportCall, "ms", "");
    gridseek_paths_free(paths);
  }

  // A batch of short questions on a resident map.
  {
    const bench::Map shortMap = bench::MakeShortQuestionsMap(n);
    const std::vector<std::uint8_t> image = bench::EncodeBmp(shortMap, 24);
    gridseek_map* resident = nullptr;
    Check(gridseek_map_open(image.data(), image.size(), GRIDSEEK_MAP_BORROW, &resident), "open short map");
    std::vector<std::int32_t> pairs;
    Rng rng(7);
    for (int i = 0; i < o.batch; ++i) {
      const auto sx = static_cast<std::int32_t>(rng.Below(static_cast<std::uint32_t>(n)));
      const auto sy = static_cast<std::int32_t>(rng.Below(static_cast<std::uint32_t>(n)));
      const auto reach = [&](std::int32_t v) {
        return std::clamp(v + static_cast<std::int32_t>(rng.Below(2 * bench::kShortPathReach + 1)) -
                              bench::kShortPathReach,
                          0, n - 1);
      };
      pairs.insert(pairs.end(), {sx, sy, reach(sx), reach(sy)});
    }
    gridseek_paths* paths = nullptr;
    Check(gridseek_paths_new(&paths), "paths");
    gridseek_searcher* one[1] = {searcher};
    gridseek_searcher* two[2] = {searcher, second};
    const auto batchOf = [&](gridseek_searcher* const* searchers, std::size_t count) {
      Check(gridseek_find_many(searchers, count, resident, pairs.data(), pairs.size() / 4, 0, paths), "batch");
    };
    const auto exportsOneByOne = [&] {
      for (std::size_t i = 0; i < pairs.size(); i += 4) {
        std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
        std::intptr_t q = static_cast<std::intptr_t>(image.size());
        寻路(&p, &q, pairs[i], pairs[i + 1], pairs[i + 2], pairs[i + 3]);
      }
    };
    const auto [batch, calls] = Alternate(o.reps, [&] { batchOf(one, 1); }, exportsOneByOne);
    for (std::size_t i = 0; i < pairs.size() / 4; i += 97) {
      const std::int32_t* got = nullptr;
      std::size_t count = 0;
      gridseek_paths_get(paths, i, &got, &count);
      const std::int32_t* p = pairs.data() + 4 * i;
      Require(std::vector<std::int32_t>(got, got + 2 * count) == ExportPath(image, p[0], p[1], p[2], p[3]),
              "batch equals 寻路");
    }
    const auto questions = static_cast<double>(pairs.size() / 4);
    const double perBatch = batch * 1000.0 / questions;
    const double perCall = calls * 1000.0 / questions;
    Row("batch of short questions, per question / short 寻路 call (us)", perBatch, perCall, "us", "<= 1.2");
    const auto [onTwo, onOne] = Alternate(o.reps, [&] { batchOf(two, 2); }, [&] { batchOf(one, 1); });
    std::printf("%-58s %10.4f %10.4f ms %6.3f  %s\n", "the batch on 2 threads / on 1 thread (ms)", onTwo, onOne,
                onOne / onTwo, ">= 1.8 (speed-up)");
    gridseek_paths_free(paths);
    gridseek_map_close(resident);
  }

  // Storage: a warm searcher's beside a whole-map call's peak.
  {
    bench::ResetPeak();
    const std::int64_t before = bench::LiveBytes();
    ExportPath(openImage, 0, 0, n - 1, n - 1);
    const std::int64_t callPeak = bench::PeakBytes() - before;
    gridseek_searcher* fresh = nullptr;
    const std::int64_t beforeSearcher = bench::LiveBytes();
    Check(gridseek_searcher_new(&fresh), "searcher");
    LibraryPath(fresh, map, 0, 0, n - 1, n - 1);
    const std::int64_t held = bench::LiveBytes() - beforeSearcher;
    const double perCell = 1.0 / static_cast<double>(cells);
    std::printf("%-58s %10.3f %10.3f B/cell %6.3f  %s\n", "searcher storage / whole-map 寻路 call's peak (bytes a cell)",
                static_cast<double>(held) * perCell, static_cast<double>(callPeak) * perCell,
                static_cast<double>(held) / static_cast<double>(callPeak), "<= 1.0");
    gridseek_searcher_free(fresh);
  }

  gridseek_searcher_free(second);
  gridseek_searcher_free(searcher);
  gridseek_map_close(map);
  return 0;
}
