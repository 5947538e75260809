// gridseek_native_search_results SEED MAPS: random maps and queries of the
// search library (gridseek_search.h) on each, with the answers of this
// native build, in the stream of gridseek_native_results (result_stream.h),
// for a host that asks the same through another build and must get the
// same answers (js/test/native-search.test.js asks the WebAssembly module).
//
// The maps: MAPS small random maps (support/random_maps.h) that load, one
// tiled map per 10 of them and one wide map per 100 (exact coordinates past
// 65536). Every start and goal is a cell of the map as hosts count them
// (width, and the height without its sign). All a pure function of SEED.
//
// Stream, numbers little-endian, per map: description, file, map report and
// calls as gridseek_native_results writes them, with these kinds:
//   1 path       start, goal    寻路's record (the two-export library)
//   2 ore        start          寻矿's record
//   3 nearest    start, goal    i32 status of gridseek_find_path with
//                               GRIDSEEK_NEAREST, then its cells (i32 pairs)
//   4 exact ore  start          i32 status of gridseek_find_ore, then x, y,
//                               direction (i32) when found
//   5 waypoints  start, goal    i32 status of gridseek_waypoints of the
//                               nearest path (kind 3), then the waypoints
//   6 tree       start, kind    u64 reached, u64 FNV-1a of the depths (i32
//                               each) followed by the parent directions
//   7 read       tolerance, clearance, key count
//                               the keys (u32 colour, tolerance, kind each),
//                               i32 status of gridseek_map_open_read, then
//                               the BMP bytes of the map it made
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gridseek_search.h"
#include "support/library_handle.h"
#include "support/random_maps.h"
#include "support/result_stream.h"
#include "support/search_library.h"

namespace {

using testrandom::Bytes;
using testrandom::RandomMap;
using testrandom::Rng;
using teststream::Answer;

enum Kind : std::uint8_t { kPath = 1, kOre, kNearest, kExactOre, kWaypoints, kTree, kRead };

struct Call {
  Kind kind = kPath;
  std::int32_t args[4] = {0, 0, 0, 0};
  Answer answer;
};

using Cell = std::pair<std::int32_t, std::int32_t>;

// The map's cells as hosts count them: width x |height|, none for a width
// below 1.
struct Extent {
  std::int32_t width = 0, height = 0;
};

Extent ExtentOf(const testsearch::Map& map) {
  std::int32_t w = 0, h = 0;
  gridseek_map_size(map.get(), &w, &h, nullptr);
  if (w < 1 || h == 0) return {};
  return {w, h < 0 ? -h : h};
}

// A start or goal: one of the white cells about half the time, else any cell.
Cell Inside(Rng& rng, Extent extent, const testrandom::CellList& whites) {
  if (!whites.empty() && rng.Percent(50)) return whites[rng.Below(static_cast<std::uint32_t>(whites.size()))];
  return {rng.Between(0, extent.width - 1), rng.Between(0, extent.height - 1)};
}

Answer Record(const Bytes& record) { return Answer().Append(record.data(), record.size()); }

Answer Nearest(const testsearch::Searcher& searcher, const testsearch::Map& map, Cell s, Cell g) {
  const auto [status, cells] = searcher.FindPath(map, s.first, s.second, g.first, g.second, GRIDSEEK_NEAREST);
  Answer answer;
  answer.I32(status);
  for (const auto& [x, y] : cells) answer.I32(x).I32(y);
  return answer;
}

Answer ExactOre(const testsearch::Searcher& searcher, const testsearch::Map& map, Cell s) {
  std::int32_t hit[3] = {0, 0, 0};
  const int status = gridseek_find_ore(searcher.get(), map.get(), s.first, s.second, hit);
  Answer answer;
  answer.I32(status);
  if (status == GRIDSEEK_OK) answer.I32(hit[0]).I32(hit[1]).I32(hit[2]);
  return answer;
}

Answer Waypoints(const testsearch::Searcher& searcher, const testsearch::Map& map, Cell s, Cell g) {
  const auto [found, cells] = searcher.FindPath(map, s.first, s.second, g.first, g.second, GRIDSEEK_NEAREST);
  std::vector<std::int32_t> flat;
  for (const auto& [x, y] : cells) flat.insert(flat.end(), {x, y});
  std::vector<std::int32_t> out(flat.size() + 2);
  std::size_t count = 0;
  const int status = gridseek_waypoints(map.get(), flat.data(), cells.size(), out.data(), &count);
  Answer answer;
  answer.I32(status);
  for (std::size_t i = 0; i < 2 * count; ++i) answer.I32(out[i]);
  return answer;
}

std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

Answer Tree(const testsearch::Searcher& searcher, const testsearch::Map& map, Cell s, unsigned kind) {
  const testsearch::Tree tree = searcher.SearchTree(map, s.first, s.second, kind);
  if (tree.status != GRIDSEEK_OK) {
    std::fprintf(stderr, "search tree: status %d\n", tree.status);
    std::exit(1);
  }
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::int32_t d : tree.depth) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                               static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24)};
    h = Fnv(h, b, 4);
  }
  h = Fnv(h, tree.parent.data(), tree.parent.size());
  return Answer().U64(tree.reached).U64(h);
}

// Picture options for a map: a tolerance, a clearance and up to two colour
// keys taken from the map's own pixels, at least one of them on.
Call Read(Rng& rng, const testsearch::Map& map, Extent extent) {
  static constexpr std::int32_t kTolerances[] = {0, 0, 1, 3, 20, 127};
  static constexpr std::int32_t kClearances[] = {0, 0, 1, 2, 3};
  std::int32_t tolerance = kTolerances[rng.Below(6)];
  const std::int32_t clearance = kClearances[rng.Below(5)];
  std::vector<std::uint32_t> keys;
  for (std::uint32_t n = rng.Below(3); n > 0; --n) {
    std::uint32_t colour = 0;
    gridseek_map_get_pixel(map.get(), rng.Between(0, extent.width - 1), rng.Between(0, extent.height - 1), &colour);
    keys.insert(keys.end(), {colour, rng.Below(4) == 0 ? 0u : rng.Below(40), rng.Percent(50) ? GRIDSEEK_FLOOR : GRIDSEEK_ORE});
  }
  if (tolerance == 0 && clearance == 0 && keys.empty()) tolerance = 1;
  Call call{kRead, {tolerance, clearance, static_cast<std::int32_t>(keys.size() / 3), 0}, {}};
  for (const std::uint32_t k : keys) call.answer.U32(k);
  std::size_t size = 0;
  const std::uint8_t* file = gridseek_map_bytes(map.get(), &size);
  gridseek_map* read = nullptr;
  const int status = gridseek_map_open_read(file, size, keys.data(), keys.size() / 3, tolerance, clearance, &read);
  call.answer.I32(status);
  if (status == GRIDSEEK_OK) {
    const std::uint8_t* bytes = gridseek_map_bytes(read, &size);
    call.answer.Append(bytes, size);
  }
  gridseek_map_close(read);
  return call;
}

void Emit(const testlib::Library& lib, const testsearch::Searcher& searcher, const RandomMap& random, Rng& rng,
          int queries) {
  const testsearch::Map map(random.file);
  if (map.status() != GRIDSEEK_OK) return;
  const Extent extent = ExtentOf(map);
  if (extent.width == 0 || extent.height == 0) return;
  const auto whites = testrandom::WhiteCells(random.file);
  std::vector<Call> calls;
  for (int query = 0; query < queries; ++query) {
    const Cell s = Inside(rng, extent, whites);
    const Cell g = rng.Percent(4) ? s : Inside(rng, extent, whites);
    calls.push_back({kPath, {s.first, s.second, g.first, g.second},
                     Record(lib.FindPath(random.file, s.first, s.second, g.first, g.second))});
    calls.push_back({kOre, {s.first, s.second, 0, 0}, Record(lib.FindOre(random.file, s.first, s.second))});
    calls.push_back({kNearest, {s.first, s.second, g.first, g.second}, Nearest(searcher, map, s, g)});
    calls.push_back({kExactOre, {s.first, s.second, 0, 0}, ExactOre(searcher, map, s)});
    calls.push_back({kWaypoints, {s.first, s.second, g.first, g.second}, Waypoints(searcher, map, s, g)});
    const unsigned kind = query % 2 == 0 ? GRIDSEEK_TREE_PATH : GRIDSEEK_TREE_ORE;
    calls.push_back({kTree, {s.first, s.second, static_cast<std::int32_t>(kind), 0}, Tree(searcher, map, s, kind)});
  }
  calls.push_back(Read(rng, map, extent));

  teststream::PutBytes(random.description.data(), random.description.size());
  teststream::PutBytes(random.file.data(), random.file.size());
  teststream::PutReport(random.file);
  teststream::PutU32(static_cast<std::uint32_t>(calls.size()));
  for (const Call& c : calls) {
    std::fputc(c.kind, stdout);
    for (const std::int32_t a : c.args) teststream::PutU32(static_cast<std::uint32_t>(a));
    teststream::PutBytes(c.answer.bytes().data(), c.answer.bytes().size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gridseek_native_search_results SEED MAPS\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const int maps = std::atoi(argv[2]);
  const testlib::Library lib;
  const testsearch::Searcher searcher;

  for (int index = 0; index < maps; ++index) {
    Rng rng(testrandom::CaseSeed(seed, static_cast<std::uint64_t>(index)));
    Emit(lib, searcher, testrandom::SmallMap(rng), rng, 2);
  }
  for (int index = 0; index < maps / 10; ++index) {
    Rng rng(testrandom::CaseSeed(seed ^ 0x7113D, static_cast<std::uint64_t>(index)));
    Emit(lib, searcher, testrandom::TiledMap(rng), rng, 3);
  }
  for (int index = 0; index < maps / 100; ++index) {
    Rng rng(testrandom::CaseSeed(seed ^ 0xA11CE, static_cast<std::uint64_t>(index)));
    Emit(lib, searcher, testrandom::WideMap(rng), rng, 3);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
