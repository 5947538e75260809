/*
 * Compares two loaded builds of the library on the same generated maps. For every size, map kind
 * and bit depth, Measure encodes one BMP, calls each build once under memory measurement, and
 * checks both result records and compares their bytes. It then times the builds in alternating
 * order until a minimum round count and a minimum wall time are both reached. RunAb prints one
 * text or CSV row per Measure and, in text mode, closes with the range and geometric mean of the
 * B/A ratios; it returns how many rows were wrong or differed.
 */
#include "ab.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "call_memory.h"
#include "checks.h"
#include "library.h"
#include "map_call.h"
#include "maps.h"

namespace bench {

namespace {

// One printed row: aMs and bMs are medians of the per-round times, pairedRatio is the median of
// the per-round B/A, and error stays empty only when both records pass and match.
struct Row {
  std::string map;
  std::string fn;
  int size = 0, depth = 0, reps = 0;
  double aMs = 0, bMs = 0, pairedRatio = 0;
  CallMemory aMemory, bMemory;
  std::string error;
};

// Copies the record a call points at, so A's bytes can still be compared after B has run; a zero
// address or a count of zero or less gives an empty vector.
std::vector<std::uint8_t> Bytes(Call c) {
  if (c.p == 0 || c.q <= 0) return {};
  const auto* b = reinterpret_cast<const std::uint8_t*>(c.p);
  return {b, b + c.q};
}

Row Measure(const Library& a, const Library& b, const Map& m, int depth, const Options& o) {
  Row row;
  row.map = m.name;
  row.fn = ExportName(m.search);
  row.size = m.width;
  row.depth = depth;
  // One image per map and depth, shared by every call to both builds, so A and B always read the
  // same bytes.
  const std::vector<std::uint8_t> image = EncodeBmp(m, depth);
  const auto call = [&](const Library& lib) { return CallMapSearch(lib, m, image); };

  // Checked calls, which also measure memory.
  const auto white = [&m](int x, int y) { return m.white(x, y); };
  std::vector<std::int32_t> counts;
  OreAnswer ore;
  if (m.search == Search::kOre) {
    counts = StepCounts(m);
    ore = ExpectedOre(m.goalX, m.goalY, white, [&](int x, int y) {
      // Counts are row-major: at width 2048, cell (5, 3) is index 3 * 2048 + 5 = 6149.
      return counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) + static_cast<std::size_t>(x)];
    });
  }
  // The ore branch reads counts, so every check must run before counts is cleared below.
  const auto check = [&](Call c) {
    if (m.search == Search::kPath) return CheckPathRecord(c, m.startX, m.startY, m.goalX, m.goalY, white);
    return CheckOreRecord(c, m.goalX, m.goalY, ore, white, [&](int x, int y) {
      return counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) + static_cast<std::size_t>(x)];
    });
  };
  const Call ca = Measured([&] { return call(a); }, row.aMemory);
  const std::vector<std::uint8_t> resultA = Bytes(ca);
  std::string errorA = check(ca);
  const Call cb = Measured([&] { return call(b); }, row.bMemory);
  std::string errorB = check(cb);
  // A's error wins over B's, and the byte comparison is reached only when both records pass, so a
  // row carries at most one message.
  if (!errorA.empty()) row.error = "A: " + errorA;
  else if (!errorB.empty()) row.error = "B: " + errorB;
  else if (Bytes(cb) != resultA) row.error = "A and B answer different bytes";
  // Frees the width * height step counts before the timing loop; nothing after the checks reads
  // them.
  counts = {};

  // Timed calls, alternating which build goes first.
  std::vector<double> aTimes, bTimes, ratios;
  std::uint64_t sink = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int round = 0;; ++round) {
    double ta = 0, tb = 0;
    for (int k = 0; k < 2; ++k) {
      // Even rounds call A first and odd rounds B first: round 0 gives k=0 A, k=1 B; round 1 gives
      // k=0 B, k=1 A.
      const bool first = (round + k) % 2 == 0;
      const double t0 = NowMs(o.cpuTime);
      // Summing every result count into sink gives each timed call an effect that the later test
      // of sink depends on.
      sink += static_cast<std::uint64_t>(call(first ? a : b).q);
      (first ? ta : tb) = NowMs(o.cpuTime) - t0;
    }
    aTimes.push_back(ta);
    bTimes.push_back(tb);
    // A round whose A time reads zero adds its times but no ratio, so ratios can hold fewer
    // entries than aTimes.
    if (ta > 0) ratios.push_back(tb / ta);
    const int reps = static_cast<int>(aTimes.size());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Elapsed is wall time even under --cpu-time, and the 10000-round cap ends the loop whatever
    // the minimums are.
    if ((reps >= o.minReps && elapsed >= o.minSeconds) || reps >= 10000) break;
  }
  if (sink == 0) std::fputs("", stderr);  // keeps the results observable
  row.reps = static_cast<int>(aTimes.size());
  row.aMs = Median(aTimes);
  row.bMs = Median(bTimes);
  row.pairedRatio = Median(ratios);
  return row;
}

}  // namespace

// Load throws when either file fails to load or lacks an export; main reports that and exits with
// 2.
int RunAb(const Options& o) {
  const Library a = Load(o.library);
  const Library b = Load(o.against);
  if (!o.csv) {
    std::printf("A: %s\nB: %s\n", a.file.c_str(), b.file.c_str());
    // dlopen returns the same handle for a file that is already loaded, so this flags A and B
    // naming one build.
    if (a.handle == b.handle) std::printf("(A and B are the same loaded file: an A/A run)\n");
    std::printf("A and B alternate call by call, each round the other first; median %s time of >= %d rounds and\n"
                ">= %.2f s a row. B/A: ratio of the medians; paired: median of the rounds' B/A. rss MiB: resident\n"
                "memory a call committed. Results are checked and must be the same bytes from A and B.\n\n",
                o.cpuTime ? "thread CPU" : "wall", o.minReps, o.minSeconds);
    std::printf("%-9s %-6s %5s %5s %5s %9s %9s %6s %6s %8s %8s  %s\n", "map", "call", "size", "depth", "reps", "A ms",
                "B ms", "B/A", "paired", "A rss", "B rss", "result");
  } else {
    std::printf("map,call,size,depth,reps,a_ms,b_ms,b_over_a,paired_b_over_a,a_committed_mib,b_committed_mib,result\n");
  }
  int wrong = 0;
  std::vector<double> ratios, paired;
  for (const int size : o.sizes) {
    for (const std::string& kind : o.maps) {
      const Map m = MakeMap(kind, size);
      for (const int depth : {24, 8}) {
        const Row r = Measure(a, b, m, depth, o);
        const std::string result = r.error.empty() ? "same" : "WRONG: " + r.error;
        // Zero when A's median is zero; such rows are left out of the summary below.
        const double ratio = r.aMs > 0 ? r.bMs / r.aMs : 0;
        if (o.csv) {
          std::printf("%s,%s,%d,%d,%d,%.4f,%.4f,%.4f,%.4f,%.3f,%.3f,\"%s\"\n", r.map.c_str(), r.fn.c_str(), r.size,
                      r.depth, r.reps, r.aMs, r.bMs, ratio, r.pairedRatio, r.aMemory.residentMiB,
                      r.bMemory.residentMiB, result.c_str());
        } else {
          std::printf("%-9s %s   %5d %5d %5d %9.3f %9.3f %6.3f %6.3f %8.2f %8.2f  %s\n", r.map.c_str(), r.fn.c_str(),
                      r.size, r.depth, r.reps, r.aMs, r.bMs, ratio, r.pairedRatio, r.aMemory.residentMiB,
                      r.bMemory.residentMiB, result.c_str());
        }
        std::fflush(stdout);
        if (!r.error.empty()) ++wrong;
        if (ratio > 0) ratios.push_back(ratio);
        if (r.pairedRatio > 0) paired.push_back(r.pairedRatio);
      }
    }
  }
  if (!o.csv && !ratios.empty()) {
    const auto range = [](const char* name, const std::vector<double>& v) {
      double logSum = 0;
      // Geometric mean as the exp of the mean log: ratios 0.5 and 2.0 give logs summing to 0 and a
      // mean of 1.000. Every value is positive, because zeros were filtered out as the rows were
      // collected.
      for (const double r : v) logSum += std::log(r);
      std::printf("%s over %zu rows: %.3f to %.3f, geometric mean %.3f\n", name, v.size(),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()),
                  std::exp(logSum / static_cast<double>(v.size())));
    };
    std::printf("\n");
    range("B/A   ", ratios);
    if (!paired.empty()) range("paired", paired);
  }
  if (wrong > 0) std::fprintf(stderr, "gridseek_bench: %d row(s) wrong or different between A and B\n", wrong);
  // Run turns a nonzero count into exit code 1.
  return wrong;
}

}  // namespace bench
