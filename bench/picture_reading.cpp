// gridseek_picture_bench: the cost of reading real pictures (colour keys,
// tolerance, clearance) and of waypoints, on pictures generated in code.
//
//   gridseek_picture_bench [--quick] [--runs N]
//
// Reading: a screenshot-like 24-bit picture (near-white floor, grey walls,
// near-black ore, a little noise) at 1920x1080 and 4096x4096, tolerance 8
// and clearance r = 0, 1, 8, 32, and once with three colour keys: the median
// of N runs (default 7) of the whole transform, the output file's allocation
// included, in thread CPU time (a shared machine's waiting left out), as ms
// and ns a cell.
// Waypoints: a straight corridor 100,000 cells long, a serpentine of
// corridors, a searched path across a field of scattered walls; and, for
// comparison, the plain greedy walk that tries every next path cell in turn
// on the first 10,000 cells of the corridor.
// --quick: the smaller picture and paths only, 3 runs (a smoke test).

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/bmp24_writer.h"
#include "bitmap/bmp_view.h"
#include "bitmap/picture_reading.h"
#include "search/path_search.h"
#include "search/waypoints.h"

namespace {

using gridseek::Colour;
using gridseek::GridPoint;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The median of `runs` timings of `work`, in seconds.
double MedianSeconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = ThreadSeconds();
    work();
    times.push_back(ThreadSeconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>((state_ >> 33) % n);
  }

 private:
  std::uint64_t state_;
};

Colour Grey(std::uint32_t level) { return level | level << 8 | level << 16; }

// Near-white floor with a little per-channel noise, grey wall blocks, dark ore
// blobs, and 1% of pixels any colour.
std::vector<std::uint8_t> Screenshot(std::int32_t width, std::int32_t height) {
  Random random(static_cast<std::uint64_t>(width) * 7919u + static_cast<std::uint64_t>(height));
  gridseek::Bmp24Writer writer(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      writer.Set(x, y, (250 + random.Below(6)) | (250 + random.Below(6)) << 8 | (250 + random.Below(6)) << 16);
  const auto fill = [&](std::int32_t count, std::int32_t most, const std::function<Colour()>& colour) {
    for (std::int32_t i = 0; i < count; ++i) {
      const auto w = static_cast<std::int32_t>(1 + random.Below(static_cast<std::uint32_t>(most)));
      const auto h = static_cast<std::int32_t>(1 + random.Below(static_cast<std::uint32_t>(most)));
      const auto left = static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(width)));
      const auto top = static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(height)));
      for (std::int32_t y = top; y < std::min(height, top + h); ++y)
        for (std::int32_t x = left; x < std::min(width, left + w); ++x) writer.Set(x, y, colour());
    }
  };
  const std::int64_t cells = std::int64_t{width} * height;
  fill(static_cast<std::int32_t>(cells / 20000), 120, [&] { return Grey(90 + random.Below(100)); });
  fill(static_cast<std::int32_t>(cells / 200000), 30, [&] { return Grey(random.Below(5)); });
  for (std::int64_t i = 0; i < cells / 100; ++i)
    writer.Set(static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(width))),
               static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(height))), random.Below(1u << 24));
  return writer.Take();
}

void TimeReading(bool quick, int runs) {
  std::printf("Reading a picture: tolerance 8, median of %d runs, thread CPU time\n", runs);
  std::printf("%-11s %-22s %10s %10s\n", "picture", "options", "ms", "ns/cell");
  const gridseek::ColourKey keys[] = {{0x0000FF, 20, gridseek::CellKind::floor},
                                      {0x00FF00, 20, gridseek::CellKind::ore},
                                      {0xC0C0C0, 10, gridseek::CellKind::wall}};
  struct Size {
    std::int32_t width, height;
  };
  std::vector<Size> sizes = {{1920, 1080}};
  if (!quick) sizes.push_back({4096, 4096});
  for (const Size size : sizes) {
    const std::vector<std::uint8_t> file = Screenshot(size.width, size.height);
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
    if (!view) {
      std::fprintf(stderr, "the generated picture does not load\n");
      std::exit(1);
    }
    const double cells = static_cast<double>(size.width) * size.height;
    const std::string picture = std::to_string(size.width) + "x" + std::to_string(size.height);
    struct Row {
      std::string name;
      gridseek::PictureReading how;
    };
    std::vector<Row> rows;
    for (const std::uint32_t r : {0u, 1u, 8u, 32u}) rows.push_back({"r = " + std::to_string(r), {{}, 8, r}});
    rows.push_back({"r = 8, three keys", {keys, 8, 8}});
    for (const Row& row : rows) {
      std::size_t bytes = 0;
      const double seconds = MedianSeconds(runs, [&] {
        const std::optional<gridseek::ByteSequence> read = gridseek::ReadPicture(*view, row.how);
        if (!read) {
          std::fprintf(stderr, "out of memory\n");
          std::exit(1);
        }
        bytes = read->size();
      });
      if (bytes != file.size()) {
        std::fprintf(stderr, "the file read is %zu bytes, not %zu\n", bytes, file.size());
        std::exit(1);
      }
      std::printf("%-11s %-22s %10.2f %10.2f\n", picture.c_str(), row.name.c_str(), seconds * 1e3,
                  seconds * 1e9 / cells);
    }
  }
}

// ---- Waypoints ----------------------------------------------------------------

struct PathMap {
  std::string name;
  std::vector<std::uint8_t> file;
  std::vector<std::int32_t> path;  // (x, y) pairs
};

void Add(std::vector<std::int32_t>& path, std::int32_t x, std::int32_t y) {
  path.push_back(x);
  path.push_back(y);
}

PathMap Corridor(std::int32_t length) {
  gridseek::Bmp24Writer writer(length, 3);
  PathMap map{"straight corridor", {}, {}};
  for (std::int32_t x = 0; x < length; ++x) {
    writer.Set(x, 0, 0x808080);
    writer.Set(x, 1, 0xFFFFFF);
    writer.Set(x, 2, 0x808080);
    Add(map.path, x, 1);
  }
  map.file = writer.Take();
  return map;
}

// Corridors on the odd rows, joined at alternate ends: a path of many long
// straight runs and as many turns.
PathMap Serpentine(std::int32_t size) {
  gridseek::Bmp24Writer writer(size, size);
  for (std::int32_t y = 0; y < size; ++y)
    for (std::int32_t x = 0; x < size; ++x) writer.Set(x, y, 0x808080);
  PathMap map{"serpentine", {}, {}};
  bool rightward = true;
  for (std::int32_t y = 1; y + 1 < size; y += 2) {
    for (std::int32_t i = 1; i + 1 < size; ++i) {
      const std::int32_t x = rightward ? i : size - 1 - i;
      writer.Set(x, y, 0xFFFFFF);
      Add(map.path, x, y);
    }
    if (y + 3 < size) {
      const std::int32_t x = rightward ? size - 2 : 1;
      writer.Set(x, y + 1, 0xFFFFFF);
      Add(map.path, x, y + 1);
    }
    rightward = !rightward;
  }
  map.file = writer.Take();
  return map;
}

// The library's own path across a field of scattered walls, corner to corner.
PathMap SearchedField(std::int32_t size) {
  Random random(99);
  gridseek::Bmp24Writer writer(size, size);
  for (std::int32_t y = 0; y < size; ++y)
    for (std::int32_t x = 0; x < size; ++x) writer.Set(x, y, random.Below(100) < 25 ? 0x808080 : 0xFFFFFF);
  writer.Set(0, 0, 0xFFFFFF);
  writer.Set(size - 1, size - 1, 0xFFFFFF);
  PathMap map{"searched path, 25% walls", writer.Take(), {}};
  const gridseek::ByteSequence record = gridseek::FindPath(map.file, 0, 0, size - 1, size - 1);
  for (std::size_t at = 0; at + 4 <= record.size(); at += 4)
    Add(map.path, record.data()[at] | record.data()[at + 1] << 8, record.data()[at + 2] | record.data()[at + 3] << 8);
  return map;
}

// What FindWaypoints would cost if it tried every next path cell in turn.
std::size_t PlainGreedyWaypoints(const gridseek::FloorCells& floor, const std::vector<std::int32_t>& path) {
  const std::size_t count = path.size() / 2;
  const auto cell = [&](std::size_t i) { return GridPoint{path[2 * i], path[2 * i + 1]}; };
  std::size_t waypoints = 1;
  for (std::size_t s = 0; s + 1 < count; ++waypoints) {
    std::size_t t = s + 1;
    while (t + 1 < count && gridseek::WalksStraight(floor, cell(s), cell(t + 1))) ++t;
    s = t;
  }
  return waypoints;
}

void TimeWaypoints(bool quick, int runs) {
  std::printf("\nWaypoints: median of %d runs, thread CPU time\n", runs);
  std::printf("%-28s %10s %10s %10s\n", "path", "cells", "waypoints", "ms");
  std::vector<PathMap> maps;
  maps.push_back(Corridor(quick ? 10000 : 100000));
  maps.push_back(Serpentine(quick ? 200 : 1000));
  maps.push_back(SearchedField(quick ? 256 : 2048));
  for (const PathMap& map : maps) {
    const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(map.file);
    const gridseek::FloorCells floor(*view);
    std::vector<std::int32_t> out(map.path.size());
    std::size_t count = 0;
    const double seconds = MedianSeconds(runs, [&] {
      const std::optional<std::size_t> n = gridseek::FindWaypoints(floor, map.path, out.data());
      if (!n) {
        std::fprintf(stderr, "%s: not a path\n", map.name.c_str());
        std::exit(1);
      }
      count = *n;
    });
    std::printf("%-28s %10zu %10zu %10.3f\n", map.name.c_str(), map.path.size() / 2, count, seconds * 1e3);
  }
  const PathMap corridor = Corridor(10000);
  const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(corridor.file);
  const gridseek::FloorCells floor(*view);
  std::size_t count = 0;
  const double seconds = MedianSeconds(1, [&] { count = PlainGreedyWaypoints(floor, corridor.path); });
  std::printf("%-28s %10zu %10zu %10.3f\n", "corridor, plain greedy", corridor.path.size() / 2, count,
              seconds * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
      runs = 3;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: gridseek_picture_bench [--quick] [--runs N]\n");
      return 2;
    }
  }
  TimeReading(quick, runs);
  TimeWaypoints(quick, runs);
  return 0;
}
