// gridseek_bench: times whole calls of the two exports, loaded with dlopen as a
// host loads them, and checks every result. Two tables:
//   whole  whole-map searches against the floor (floor.h) on maps generated in code;
//   short  short questions on maps up to 16384 squared: time and committed memory
//          per call, against a whole-map search on the same image and against
//          libtcod's A* (short_table.h).
// With --against it is an A/B comparison of two builds instead (ab.h).
//
//   gridseek_bench [--quick] [--csv] [--library PATH] [--tables whole,short]
//                  [--sizes 512,2048] [--maps open,maze] [--short-sizes 1024,4096,16384]
//                  [--min-time SECONDS] [--min-reps N] [--cpu-time] [--no-peer]
//   gridseek_bench --library A --against B [--sizes 2048,4096] [--maps ...] [...]
//
// --cpu-time times each call by the thread's CPU clock instead of the wall clock,
// which keeps a loaded machine's waiting out of the figures.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ab.h"
#include "alloc_counter.h"
#include "checks.h"
#include "floor.h"
#include "library.h"
#include "map_call.h"
#include "maps.h"
#include "options.h"
#include "short_table.h"

#ifndef GRIDSEEK_LIBRARY_PATH
// Default for --library when the build defines no path.
#define GRIDSEEK_LIBRARY_PATH "libgridseek.so"
#endif

namespace bench {
namespace {

// Splits on commas and drops empty pieces: "a,,b," gives {a, b}. The loop runs while from <= size,
// so the last piece, which ends at text.size(), is still taken; empty text gives an empty list.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) parts.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return parts;
}

// Reads the command line, then fills every option left unset with a default chosen by mode: quick,
// A/B (when --against is given) or full. Numeric options go through std::stoi and std::stod, which
// throw on bad text; like the std::invalid_argument thrown here, that reaches main and exits with
// 2.
Options Parse(int argc, char** argv) {
  Options o;
  o.library = GRIDSEEK_LIBRARY_PATH;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as this flag's value and advances i past it, so the loop does not
    // read it again as a flag.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--quick") {
      o.quick = true;
    } else if (arg == "--csv") {
      o.csv = true;
    } else if (arg == "--library") {
      o.library = value();
    } else if (arg == "--against") {
      o.against = value();
    } else if (arg == "--tables") {
      o.tables = Split(value());
      for (const auto& t : o.tables) {
        if (t != "whole" && t != "short") throw std::invalid_argument("unknown table " + t + " (whole, short)");
      }
    } else if (arg == "--sizes") {
      for (const auto& s : Split(value())) o.sizes.push_back(std::stoi(s));
    } else if (arg == "--short-sizes") {
      for (const auto& s : Split(value())) o.shortSizes.push_back(std::stoi(s));
    } else if (arg == "--no-peer") {
      o.peer = false;
    } else if (arg == "--maps") {
      o.maps = Split(value());
    } else if (arg == "--min-time") {
      o.minSeconds = std::stod(value());
    } else if (arg == "--cpu-time") {
      o.cpuTime = true;
    } else if (arg == "--min-reps") {
      o.minReps = std::stoi(value());
    } else {
      throw std::invalid_argument("unknown argument " + arg +
                                  " (use --quick --csv --library PATH --against PATH --tables whole,short "
                                  "--sizes A,B --maps K,L --short-sizes A,B --min-time S --min-reps N --cpu-time "
                                  "--no-peer)");
    }
  }
  // A/B mode uses larger default sizes, a longer minimum time and more repetitions.
  const bool ab = !o.against.empty();
  if (o.tables.empty()) o.tables = {"whole", "short"};
  if (o.sizes.empty()) {
    o.sizes = o.quick ? std::vector<int>{64, 256} : ab ? std::vector<int>{2048, 4096} : std::vector<int>{512, 2048, 4096};
  }
  if (o.shortSizes.empty()) o.shortSizes = o.quick ? std::vector<int>{128, 512} : std::vector<int>{1024, 4096, 16384};
  for (const int size : o.shortSizes) {
    // Checked after the defaults are applied, so a quick run's 128 and 512 pass as well.
    if (size < 36) throw std::invalid_argument("--short-sizes below 36");
  }
  if (o.maps.empty()) o.maps = MapKinds();
  // A value below zero is replaced by the mode's default; an explicit zero is kept.
  if (o.minSeconds < 0) o.minSeconds = o.quick ? 0.02 : ab ? 2.0 : 1.0;
  if (o.minReps < 0) o.minReps = o.quick ? 3 : ab ? 11 : 5;
  return o;
}

bool White(const Map& m, int x, int y) { return m.white(x, y); }

std::string CheckPath(const Map& m, Call c) {
  return CheckPathRecord(c, m.startX, m.startY, m.goalX, m.goalY, [&m](int x, int y) { return White(m, x, y); });
}

// Floor path cells are indices in a grid one cell wider on each side. With width 4 the stride is
// 6, and index 15 maps back to x = 15 % 6 - 1 = 2 and y = 15 / 6 - 1 = 1.
std::string CheckFloor(const Map& m, int goalX, int goalY, const FloorResult& f) {
  if (f.pathCells.empty()) return "floor did not reach its goal";
  const auto stride = static_cast<std::uint32_t>(m.width + 2);
  const std::uint32_t last = f.pathCells.back();
  if (static_cast<int>(last % stride) - 1 != goalX || static_cast<int>(last / stride) - 1 != goalY) {
    return "floor path ends elsewhere";
  }
  return {};
}

// One row of the whole-map table. Times are medians over reps in ms, and peaks are the growth of
// counted allocations during one checked call. error holds the first failure among the library,
// the copying floor and the zero-copy floor.
struct Row {
  std::string map;
  std::string fn;
  int size = 0;
  int depth = 0;
  std::uint64_t cells = 0;  // cells the floor expanded
  std::size_t libPath = 0, floorPath = 0;  // path maps: cells of each path
  int reps = 0;
  double libMs = 0, floorMs = 0, zeroCopyMs = 0;
  // budgetMiB is the image bytes plus six bytes per map cell, printed beside the measured peaks.
  double libPeakMiB = 0, floorPeakMiB = 0, zeroCopyPeakMiB = 0, budgetMiB = 0;
  double libPeakBytesPerCell = 0;  // peak extra bytes of a call, less its result record, per map cell
  std::string error;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Encodes the map at one depth and makes one memory-measured, checked call of the library and of
// each floor. It then times the three in a fixed order per iteration until the minimum repetitions
// and the minimum time are both met, or until 10000 iterations.
Row Measure(const Library& lib, const Map& m, int depth, const Options& o) {
  Row row;
  row.map = m.name;
  row.fn = ExportName(m.search);
  row.size = m.width;
  row.depth = depth;
  const std::vector<std::uint8_t> image = EncodeBmp(m, depth);
  const auto cellCount = static_cast<double>(m.width) * static_cast<double>(m.height);
  row.budgetMiB = (static_cast<double>(image.size()) + 6.0 * cellCount) / kMiB;

  int floorGoalX = m.goalX, floorGoalY = m.goalY;
  const auto white = [&m](int x, int y) { return White(m, x, y); };
  std::vector<std::int32_t> counts;
  // Row-major lookup into counts; it is valid only while counts is filled, which is from
  // StepCounts until counts is cleared after the check.
  const auto steps = [&counts, &m](int x, int y) {
    return counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) + static_cast<std::size_t>(x)];
  };
  OreAnswer ore;
  if (m.search == Search::kOre) {
    counts = StepCounts(m);
    ore = ExpectedOre(m.goalX, m.goalY, white, steps);
    // Throws when no white neighbour of the ore is reached; the exception ends the run through
    // main with exit code 2.
    if (ore.steps < 0) throw std::logic_error("ore map without a reachable ore");
    // On ore maps the floor searches to the white neighbour of the ore that ExpectedOre chose, so
    // both floors end at the cell a right ore record points from.
    floorGoalX = ore.x;
    floorGoalY = ore.y;
  }

  // Checked calls, which also measure the peak of extra live memory.
  std::int64_t base = ResetPeak();
  const Call c = CallMapSearch(lib, m, image);
  // Peak counted allocation during the call, measured over the live total at the moment the peak
  // was reset.
  row.libPeakMiB = static_cast<double>(PeakBytes() - base) / kMiB;
  row.error = m.search == Search::kPath ? CheckPath(m, c) : CheckOreRecord(c, m.goalX, m.goalY, ore, white, steps);
  counts = {};
  // A path record holds 4 bytes per point, so its point count is q / 4.
  if (m.search == Search::kPath && c.q > 0) row.libPath = static_cast<std::size_t>(c.q / 4);

  // Working memory only: the result record the library keeps is the answer, not part of the work.
  row.libPeakBytesPerCell = (row.libPeakMiB * kMiB - static_cast<double>(c.q)) / cellCount;

  base = ResetPeak();
  FloorResult f = RunFloor(image.data(), image.size(), m.startX, m.startY, floorGoalX, floorGoalY,
                           FloorCopy::kCopyImage);
  row.floorPeakMiB = static_cast<double>(PeakBytes() - base) / kMiB;
  // A floor failure is recorded only when the library's record passed, so the row keeps the first
  // error.
  if (row.error.empty()) row.error = CheckFloor(m, floorGoalX, floorGoalY, f);
  row.cells = f.expanded;
  row.floorPath = f.pathCells.size();
  // Releases the copying floor's path before the zero-copy floor is measured.
  f = FloorResult{};
  base = ResetPeak();
  f = RunFloor(image.data(), image.size(), m.startX, m.startY, floorGoalX, floorGoalY, FloorCopy::kZeroCopy);
  row.zeroCopyPeakMiB = static_cast<double>(PeakBytes() - base) / kMiB;
  if (row.error.empty()) row.error = CheckFloor(m, floorGoalX, floorGoalY, f);
  f = FloorResult{};

  // Timed calls, the three alternating so that all see the same machine.
  std::vector<double> libTimes, floorTimes, zeroCopyTimes;
  const auto begin = std::chrono::steady_clock::now();
  std::uint64_t sink = 0;
  // The order in each iteration is library, copying floor, zero-copy floor; t1 and t2 each close
  // one timing and open the next.
  while (true) {
    const double t0 = NowMs(o.cpuTime);
    const Call r = CallMapSearch(lib, m, image);
    const double t1 = NowMs(o.cpuTime);
    sink += static_cast<std::uint64_t>(r.q);
    {
      // Scoped so that the result is destroyed before t2 is taken, which puts its release inside
      // the floor's time.
      const FloorResult fr = RunFloor(image.data(), image.size(), m.startX, m.startY, floorGoalX, floorGoalY,
                                      FloorCopy::kCopyImage);
      sink += fr.pathCells.size();
    }
    const double t2 = NowMs(o.cpuTime);
    {
      const FloorResult fr = RunFloor(image.data(), image.size(), m.startX, m.startY, floorGoalX, floorGoalY,
                                      FloorCopy::kZeroCopy);
      sink += fr.pathCells.size();
    }
    const double t3 = NowMs(o.cpuTime);
    libTimes.push_back(t1 - t0);
    floorTimes.push_back(t2 - t1);
    zeroCopyTimes.push_back(t3 - t2);
    const int reps = static_cast<int>(libTimes.size());
    // Elapsed is always wall time, even when the calls are timed by the CPU clock.
    if (reps >= o.minReps && Seconds(begin, std::chrono::steady_clock::now()) >= o.minSeconds) break;
    if (reps >= 10000) break;
  }
  if (sink == 0) std::fputs("", stderr);  // keeps the results observable
  row.reps = static_cast<int>(libTimes.size());
  row.libMs = Median(libTimes);
  row.floorMs = Median(floorTimes);
  row.zeroCopyMs = Median(zeroCopyTimes);
  return row;
}

// 2 ms over 1,000,000 expanded cells gives 2 ns per cell; zero cells gives 0.
double NsPerCell(double ms, std::uint64_t cells) { return cells == 0 ? 0 : ms * 1e6 / static_cast<double>(cells); }

void PrintHeader(bool csv) {
  if (csv) {
    std::printf("map,call,size,depth,cells,reps,library_ms,floor_ms,zero_copy_floor_ms,ratio,zero_copy_ratio,"
                "library_ns_per_cell,floor_ns_per_cell,library_peak_mib,floor_peak_mib,zero_copy_floor_peak_mib,"
                "library_peak_bytes_per_map_cell,budget_mib,library_path,floor_path,result\n");
  } else {
    std::printf("%-9s %-6s %5s %5s %9s %4s %9s %9s %9s %6s %6s %8s %8s %8s %8s %8s %6s %8s  %s\n", "map", "call", "size",
                "depth", "cells", "reps", "lib ms", "floor ms", "zc ms", "ratio", "zc rat", "lib ns/c", "flr ns/c",
                "lib MiB", "flr MiB", "zc MiB", "lib B/c", "budget", "result");
  }
}

// Ratios are library over floor, and 0 when a floor median is 0. The text row leaves out the two
// path lengths that the CSV row carries.
void PrintRow(const Row& r, bool csv) {
  const double ratio = r.floorMs > 0 ? r.libMs / r.floorMs : 0;
  const double zeroCopyRatio = r.zeroCopyMs > 0 ? r.libMs / r.zeroCopyMs : 0;
  const std::string result = r.error.empty() ? "ok" : "WRONG: " + r.error;
  if (csv) {
    std::printf("%s,%s,%d,%d,%llu,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.2f,%.2f,%.2f,%.2f,%.2f,%.3f,%.2f,%zu,%zu,\"%s\"\n",
                r.map.c_str(), r.fn.c_str(), r.size, r.depth, static_cast<unsigned long long>(r.cells), r.reps,
                r.libMs, r.floorMs, r.zeroCopyMs, ratio, zeroCopyRatio, NsPerCell(r.libMs, r.cells),
                NsPerCell(r.floorMs, r.cells), r.libPeakMiB, r.floorPeakMiB, r.zeroCopyPeakMiB,
                r.libPeakBytesPerCell, r.budgetMiB, r.libPath, r.floorPath, result.c_str());
  } else {
    std::printf("%-9s %s   %5d %5d %9llu %4d %9.3f %9.3f %9.3f %6.2f %6.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6.3f %8.2f  %s\n",
                r.map.c_str(), r.fn.c_str(), r.size, r.depth, static_cast<unsigned long long>(r.cells), r.reps,
                r.libMs, r.floorMs, r.zeroCopyMs, ratio, zeroCopyRatio, NsPerCell(r.libMs, r.cells),
                NsPerCell(r.floorMs, r.cells), r.libPeakMiB, r.floorPeakMiB, r.zeroCopyPeakMiB,
                r.libPeakBytesPerCell, r.budgetMiB, result.c_str());
  }
  std::fflush(stdout);
}

// The whole-map table; answers the number of wrong results.
int RunWholeTable(const Library& lib, const Options& o) {
  if (!o.csv) {
    std::printf("whole-map searches: cells = cells the floor expands (its BFS dequeues); ns/c for both = median ms /\n"
                "those cells; floor copies the image first, zc (zero-copy floor) classifies it where it lies;\n"
                "ratio = lib / floor, zc rat = lib / zc; lib B/c = peak extra bytes of a call per map cell (width x\n"
                "height), the result not counted\n\n");
  }
  PrintHeader(o.csv);
  std::vector<Row> rows;
  int wrong = 0;
  for (const int size : o.sizes) {
    for (const std::string& kind : o.maps) {
      const Map m = MakeMap(kind, size);
      // Carved maps are only noted on stderr; they are still measured.
      if (m.carved) std::fprintf(stderr, "note: %s %d needed a carved diagonal to join its corners\n", kind.c_str(),
                                 size);
      // Each map is measured at 24 bits and then at 8 bits, each as a separate row.
      for (const int depth : {24, 8}) {
        rows.push_back(Measure(lib, m, depth, o));
        PrintRow(rows.back(), o.csv);
        if (!rows.back().error.empty()) ++wrong;
      }
    }
  }

  // Skipped in CSV mode and when only one size was given.
  if (!o.csv && o.sizes.size() > 1) {
    // Growth: library ns per cell at the largest size over that at the smallest.
    const int small = *std::min_element(o.sizes.begin(), o.sizes.end());
    const int large = *std::max_element(o.sizes.begin(), o.sizes.end());
    // Keyed by map kind and depth and ordered by std::map. A key with no row at one end keeps 0
    // there, and its factor prints as 0 when the small side is 0. For example, 1.50 ns at 512 and
    // 1.80 at 4096 print x1.20.
    std::map<std::string, std::pair<double, double>> growth;
    for (const Row& r : rows) {
      const std::string key = r.map + " " + std::to_string(r.depth) + "-bit";
      if (r.size == small) growth[key].first = NsPerCell(r.libMs, r.cells);
      if (r.size == large) growth[key].second = NsPerCell(r.libMs, r.cells);
    }
    std::printf("\nlibrary ns/cell at %d over that at %d:\n", large, small);
    for (const auto& [key, g] : growth) {
      std::printf("  %-20s %6.2f -> %6.2f  (x%.2f)\n", key.c_str(), g.first, g.second,
                  g.first > 0 ? g.second / g.first : 0);
    }
  }
  return wrong;
}

// With --against, the A/B comparison replaces both tables and --tables is not consulted. Otherwise
// one library is loaded and the tables run in the order given, repeats included.
int Run(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  int wrong = 0;
  if (!o.against.empty()) {
    wrong = RunAb(o);
  } else {
    const Library lib = Load(o.library);
    if (!o.csv) {
      std::printf("library: %s\nmode: %s, median %s time of >= %d reps and >= %.2f s per row\n\n", o.library.c_str(),
                  o.quick ? "quick" : "full", o.cpuTime ? "thread CPU" : "wall", o.minReps, o.minSeconds);
    }
    for (std::size_t i = 0; i < o.tables.size(); ++i) {
      if (i > 0) std::printf("\n");
      // Parse admits only whole and short, so any name other than whole runs the short table.
      wrong += o.tables[i] == "whole" ? RunWholeTable(lib, o) : RunShortTable(lib, o);
    }
  }
  // Wrong results exit with 1, which keeps them distinct from the 2 that main returns for thrown
  // errors.
  if (wrong > 0) {
    std::fprintf(stderr, "gridseek_bench: %d wrong result(s)\n", wrong);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    return bench::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gridseek_bench: %s\n", e.what());
    return 2;
  }
}
