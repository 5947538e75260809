/*
 * Times the library's short questions (a short path and a short ore search from the map centre)
 * against a whole-map path, on maps of each size in o.shortSizes at 24 and 8 bits. RunShortTable
 * builds one map and its local step counts for each size. Measure encodes the map, checks the
 * answers through Measured calls, then times repeated calls until enough reps and seconds have
 * passed, optionally beside libtcod's answers to the same questions. Each Measure yields three
 * Rows, which are printed at once as text or CSV; a summary of ratios follows in text mode, and
 * the count of wrong rows is returned.
 */
#include "short_table.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "call_memory.h"
#include "checks.h"
#include "maps.h"
#include "peer_tcod.h"
#include "resident.h"

namespace bench {

namespace {

// One printed line: a question on one image, with its timings, memory and step count, and the
// peer's figures when libtcod ran; an empty error means every check passed.
struct Row {
  std::string question;  // "short path", "short ore", "whole path"
  int size = 0;
  int depth = 0;
  int reps = 0;
  double ms = 0;
  double faults = 0;  // minor page faults a call, the mean over the timed calls
  double wholeMs = 0;  // the whole-map path on the same image
  CallMemory memory;
  int steps = -1;  // steps of the path, or the flood's steps to the cell the ore record names
  bool peer = false;
  int peerReps = 0;
  // peerMiB stays -1 when either resident reading fails.
  double peerMs = 0, peerBuildMs = 0, peerMiB = -1;
  int peerSteps = -1;
  std::string error;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Ends a timed loop after this many rounds even if o.minSeconds has not passed, which bounds the
// run for very fast calls.
constexpr int kMaxReps = 1000000;

// Minor page faults of the calling thread so far: the first touches of fresh pages.
double MinorFaults() {
  // RUSAGE_THREAD counts only this thread, so faults taken by other threads do not enter the
  // figures; it is Linux-specific.
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_minflt);
}

// The three questions on one image: the short path, the short ore search (and
// libtcod on the same two questions), then the whole-map path from corner to corner.
std::vector<Row> Measure(const Library& lib, const Map& m, const LocalStepCounts& local, int depth,
                         const Options& o) {
  const std::vector<std::uint8_t> image = EncodeBmp(m, depth);
  const int size = m.width;
  const int c = m.startX;
  // The ore cell the check expects lies kShortOreReach cells right of the start, on the start's
  // row.
  const int oreX = c + kShortOreReach, oreY = c;
  const auto white = [&m](int x, int y) { return m.white(x, y); };
  const auto steps = [&local](int x, int y) { return local.at(x, y); };
  // The expected answer comes from the map's white cells and the precomputed local step counts,
  // not from the library's output.
  const OreAnswer expected = ExpectedOre(oreX, oreY, white, steps);

  Row path, ore, whole;
  path.question = "short path";
  ore.question = "short ore";
  whole.question = "whole path";
  for (Row* r : {&path, &ore, &whole}) {
    r->size = size;
    r->depth = depth;
  }
  auto shortPath = [&] { return CallPath(lib, image, c, c, m.goalX, m.goalY); };
  auto shortOre = [&] { return CallOre(lib, image, c, c); };
  auto wholePath = [&] { return CallPath(lib, image, 0, 0, size - 1, size - 1); };

  // Checked calls, which also measure memory; the first calls on this image among them.
  Cell2 oreCell{c, c};
  // Each row keeps its first error; later rounds neither overwrite it nor set steps once an error
  // is set.
  for (int i = 0; i < 3; ++i) {
    const Call p = Measured(shortPath, path.memory);
    if (path.error.empty()) path.error = CheckPathRecord(p, c, c, m.goalX, m.goalY, white);
    // The record holds 4 bytes a cell with the start included, so q = 44 gives 11 cells and 10
    // steps.
    if (path.error.empty()) path.steps = static_cast<int>(p.q / 4) - 1;
    const Call r = Measured(shortOre, ore.memory);
    if (ore.error.empty()) ore.error = CheckOreRecord(r, oreX, oreY, expected, white, steps);
    if (ore.error.empty()) {
      // oreCell stays at the start (c, c) if the ore check failed, so libtcod's ore search then
      // targets the start itself.
      oreCell = OreCell(r);
      ore.steps = local.at(oreCell.x, oreCell.y);
    }
  }

  // The peer's one-off build (its map and path object), then its answers to the
  // same questions; for the ore it searches a path to the cell the library names.
  std::unique_ptr<TcodPeer> peer;
  if (o.peer && TcodPeer::Available()) {
    std::vector<double> builds;
    double total = 0;
    // There is always at least one build; further builds stop once o.minReps builds are done or
    // half of o.minSeconds has been spent. For example, with minReps 5, minSeconds 1 and a 2 s
    // build, the first build ends the loop.
    do {
      // The previous peer is freed before the clock starts, so its teardown is not counted in the
      // build time.
      peer.reset();
      const std::int64_t resident = ResetResidentPeak();
      const double t0 = NowMs(o.cpuTime);
      peer = std::make_unique<TcodPeer>(image);
      const double t1 = NowMs(o.cpuTime);
      builds.push_back(t1 - t0);
      total += (t1 - t0) / 1e3;
      // Only the first build is followed by searches and a memory reading, so the mark covers one
      // build plus one search for each question.
      if (builds.size() == 1) {
        path.peerSteps = peer->Steps(c, c, m.goalX, m.goalY);
        ore.peerSteps = peer->Steps(c, c, oreCell.x, oreCell.y);
        const std::int64_t high = ResidentPeak();
        if (resident >= 0 && high >= 0) path.peerMiB = ore.peerMiB = static_cast<double>(high - resident) / kMiB;
      }
    } while (static_cast<int>(builds.size()) < o.minReps && total < o.minSeconds / 2);
    path.peer = ore.peer = true;
    path.peerBuildMs = ore.peerBuildMs = Median(builds);
    for (Row* r : {&path, &ore}) {
      // Steps must match the library's; a mismatch is recorded only where no earlier error exists.
      if (r->error.empty() && r->peerSteps != r->steps) {
        r->error = "libtcod's path has " + std::to_string(r->peerSteps) + " steps, the library's " +
                   std::to_string(r->steps);
      }
    }
  }

  // Timed calls: the library's two questions alternate; then libtcod's two, in a
  // loop of their own, so that its sweeps over its per-cell arrays do not leave
  // the library's calls with cold caches.
  std::vector<double> pathTimes, oreTimes, peerPathTimes, peerOreTimes;
  double pathFaults = 0, oreFaults = 0, wholeFaults = 0;
  std::uint64_t sink = 0;
  // Runs round at least once, then until times holds o.minReps entries and o.minSeconds have
  // passed, or until it holds kMaxReps entries. times must be the vector that round appends to,
  // since its size is the rep count.
  const auto repeat = [&](const std::function<void()>& round, const std::vector<double>& times) {
    const auto begin = std::chrono::steady_clock::now();
    while (true) {
      round();
      const int reps = static_cast<int>(times.size());
      if (reps >= o.minReps && Seconds(begin, std::chrono::steady_clock::now()) >= o.minSeconds) break;
      if (reps >= kMaxReps) break;
    }
  };
  repeat(
      [&] {
        // Fault counts are read outside the timed spans (f1 after t1 and before t2), so
        // getrusage's own cost stays out of the times.
        const double f0 = MinorFaults();
        const double t0 = NowMs(o.cpuTime);
        // Adding each record length to sink keeps the calls' results in use.
        sink += static_cast<std::uint64_t>(shortPath().q);
        const double t1 = NowMs(o.cpuTime);
        const double f1 = MinorFaults();
        const double t2 = NowMs(o.cpuTime);
        sink += static_cast<std::uint64_t>(shortOre().q);
        const double t3 = NowMs(o.cpuTime);
        oreFaults += MinorFaults() - f1;
        pathFaults += f1 - f0;
        pathTimes.push_back(t1 - t0);
        oreTimes.push_back(t3 - t2);
      },
      pathTimes);
  if (peer != nullptr) {
    repeat(
        [&] {
          const double t0 = NowMs(o.cpuTime);
          sink += static_cast<std::uint64_t>(peer->Steps(c, c, m.goalX, m.goalY));
          const double t1 = NowMs(o.cpuTime);
          sink += static_cast<std::uint64_t>(peer->Steps(c, c, oreCell.x, oreCell.y));
          const double t2 = NowMs(o.cpuTime);
          peerPathTimes.push_back(t1 - t0);
          peerOreTimes.push_back(t2 - t1);
        },
        peerPathTimes);
  }
  // Drops libtcod's map and path object before the whole-map calls, so their memory is not
  // resident during those calls.
  peer.reset();
  path.reps = ore.reps = static_cast<int>(pathTimes.size());
  path.ms = Median(pathTimes);
  ore.ms = Median(oreTimes);
  // These are means over the rounds; repeat runs at least once, so the divisor is never zero.
  path.faults = pathFaults / static_cast<double>(pathTimes.size());
  ore.faults = oreFaults / static_cast<double>(oreTimes.size());
  path.peerReps = ore.peerReps = static_cast<int>(peerPathTimes.size());
  path.peerMs = Median(peerPathTimes);
  ore.peerMs = Median(peerOreTimes);

  // The whole-map path on the same image.
  {
    // One checked, measured whole-map call; its steps come from the record in the same way as the
    // short path's.
    const Call w = Measured(wholePath, whole.memory);
    whole.error = CheckPathRecord(w, 0, 0, size - 1, size - 1, white);
    if (whole.error.empty()) whole.steps = static_cast<int>(w.q / 4) - 1;
  }
  std::vector<double> wholeTimes;
  repeat(
      [&] {
        const double f0 = MinorFaults();
        const double t0 = NowMs(o.cpuTime);
        sink += static_cast<std::uint64_t>(wholePath().q);
        wholeTimes.push_back(NowMs(o.cpuTime) - t0);
        wholeFaults += MinorFaults() - f0;
      },
      wholeTimes);
  whole.reps = static_cast<int>(wholeTimes.size());
  whole.ms = Median(wholeTimes);
  whole.faults = wholeFaults / static_cast<double>(wholeTimes.size());
  // Every row carries the whole path's median, which gives PrintRow its /whole ratio; the whole
  // row's own ratio is 1.
  path.wholeMs = ore.wholeMs = whole.wholeMs = whole.ms;
  if (sink == 0) std::fputs("", stderr);  // keeps the results observable
  return {path, ore, whole};
}

// Column names and widths match PrintRow's; the peer columns appear only when libtcod ran.
void PrintHeader(bool csv, bool peer) {
  if (csv) {
    std::printf("question,size,depth,reps,library_ms,over_whole,committed_mib,allocated_mib,minor_faults,steps,"
                "peer_reps,peer_ms,peer_with_build_ms,library_over_peer,peer_build_mib,peer_steps,result\n");
    return;
  }
  std::printf("%-10s %5s %5s %7s %10s %8s %8s %9s %8s %5s", "question", "size", "depth", "reps", "lib ms", "/whole",
              "rss MiB", "alloc MiB", "faults", "steps");
  if (peer) {
    std::printf(" | %5s %9s %9s %9s %8s %5s", "tcod#", "tcod ms", "+map ms", "lib/tcod", "tcod MiB", "steps");
  }
  std::printf("  result\n");
}

void PrintRow(const Row& r, bool csv, bool peer) {
  const std::string result = r.error.empty() ? "ok" : "WRONG: " + r.error;
  // A zero divisor gives 0 instead of a division by zero.
  const double overWhole = r.wholeMs > 0 ? r.ms / r.wholeMs : 0;
  const double overPeer = r.peerMs > 0 ? r.ms / r.peerMs : 0;
  if (csv) {
    std::printf("%s,%d,%d,%d,%.4f,%.6f,%.3f,%.3f,%.1f,%d,", r.question.c_str(), r.size, r.depth, r.reps, r.ms,
                overWhole, r.memory.residentMiB, r.memory.allocatedMiB, r.faults, r.steps);
    if (r.peer) {
      std::printf("%d,%.4f,%.4f,%.6f,%.3f,%d,", r.peerReps, r.peerMs, r.peerMs + r.peerBuildMs, overPeer, r.peerMiB,
                  r.peerSteps);
    } else {
      // Six empty fields keep a row without peer figures in line with the header's six peer
      // columns.
      std::printf(",,,,,,");
    }
    // The result is quoted because an error text may contain commas.
    std::printf("\"%s\"\n", result.c_str());
  } else {
    std::printf("%-10s %5d %5d %7d %10.4f %8.5f %8.2f %9.2f %8.1f %5d", r.question.c_str(), r.size, r.depth, r.reps,
                r.ms, overWhole, r.memory.residentMiB, r.memory.allocatedMiB, r.faults, r.steps);
    if (peer && r.peer) {
      std::printf(" | %5d %9.3f %9.3f %9.5f %8.2f %5d", r.peerReps, r.peerMs, r.peerMs + r.peerBuildMs, overPeer,
                  r.peerMiB, r.peerSteps);
    } else if (peer) {
      // Dashes fill the peer columns of a row that libtcod did not answer, such as the whole path,
      // which keeps the table aligned.
      std::printf(" | %5s %9s %9s %9s %8s %5s", "-", "-", "-", "-", "-", "-");
    }
    std::printf("  %s\n", result.c_str());
  }
  // Flushing shows each row as soon as it is measured, before the next measurement starts.
  std::fflush(stdout);
}

// Linear search; returns nullptr when no row has that question, size and depth.
const Row* Find(const std::vector<Row>& rows, const std::string& question, int size, int depth) {
  for (const Row& r : rows) {
    if (r.question == question && r.size == size && r.depth == depth) return &r;
  }
  return nullptr;
}

void PrintSummary(const std::vector<Row>& rows, const Options& o, bool peer) {
  // o.shortSizes must not be empty; the summary compares the largest size against the smallest.
  const int small = *std::min_element(o.shortSizes.begin(), o.shortSizes.end());
  const int large = *std::max_element(o.shortSizes.begin(), o.shortSizes.end());
  // each prints the title, then, for 24 and 8 bits, the short path and short ore rows at that
  // size, skipping any row that is missing.
  const auto each = [&](int size, const char* title, const std::function<void(const Row&)>& show) {
    std::printf("%s\n ", title);
    for (const int depth : {24, 8}) {
      for (const char* q : {"short path", "short ore"}) {
        const Row* r = Find(rows, q, size, depth);
        if (r == nullptr) continue;
        // q + 6 skips "short ", so this prints "path" or "ore".
        std::printf("  %s %d-bit ", q + 6, depth);
        show(*r);
      }
    }
    std::printf("\n");
  };
  char title[160];
  std::printf("\n");
  std::snprintf(title, sizeof title, "short / whole-map path at %d (target at 16384: under 0.001):", large);
  each(large, title, [](const Row& r) { std::printf("%.5f", r.wholeMs > 0 ? r.ms / r.wholeMs : 0); });
  // With a single size there is nothing to scale against.
  if (small != large) {
    std::snprintf(title, sizeof title, "short at %d / short at %d (target, 16384 over 1024: within 3x):", large, small);
    each(large, title, [&](const Row& r) {
      const Row* s = Find(rows, r.question, small, r.depth);
      std::printf("x%.2f", s != nullptr && s->ms > 0 ? r.ms / s->ms : 0);
    });
  }
  std::snprintf(title, sizeof title, "committed memory of a short call at %d, MiB (target at 16384: at most 8):", large);
  each(large, title, [](const Row& r) { std::printf("%.2f", r.memory.residentMiB); });
  if (peer) {
    // libtcod is compared at 4096 when that size was run, and otherwise at the largest size.
    const int at = std::find(o.shortSizes.begin(), o.shortSizes.end(), 4096) != o.shortSizes.end() ? 4096 : large;
    std::snprintf(title, sizeof title,
                  "library / libtcod's search alone at %d (goal at 4096: at most 0.01, 100x faster), and libtcod / library:",
                  at);
    each(at, title, [](const Row& r) {
      std::printf("%.5f (x%.3g)", r.peerMs > 0 ? r.ms / r.peerMs : 0, r.ms > 0 ? r.peerMs / r.ms : 0);
    });
  }
}

}  // namespace

// Returns the number of rows whose check failed; 0 means every answer was right.
int RunShortTable(const Library& lib, const Options& o) {
  const bool peer = o.peer && TcodPeer::Available();
  if (!o.csv) {
    std::printf("short questions on all-white maps with one black pixel, centre c = size / 2:\n"
                "  short path (c,c) -> (c+%d,c+%d); short ore from (c,c), the black pixel at (c+%d,c);\n"
                "  whole path (0,0) -> (size-1,size-1) on the same image\n"
                "lib ms: median %s time of a call; /whole: over the whole path's; rss MiB: most resident memory a\n"
                "call committed (high-water mark over the resident set before it); alloc MiB: most memory it\n"
                "allocated (malloc and anonymous mmap, touched or not); faults: minor page faults a call (first\n"
                "touches of fresh pages), the mean over the timed calls; steps: of the path, or of the flood to\n"
                "the cell the ore record names\n",
                kShortPathReach, kShortPathReach, kShortOreReach, o.cpuTime ? "thread CPU" : "wall");
    if (peer) {
      std::printf("tcod: libtcod's A* (TCOD_path_compute, eight-way, diagonal cost 1) on a TCOD_map built once from\n"
                  "  the image; for the ore, a path to the cell the library names. tcod#: its reps; tcod ms: median\n"
                  "  search alone; +map ms: with the median one-off build (map and path object); tcod MiB: resident\n"
                  "  memory the build and a first search committed; steps must equal the library's\n");
    }
    std::printf("\n");
  }
  if (!peer) {
    const char* note = o.peer ? "note: built without libtcod (Debian: libtcod-dev), the peer columns are left out; "
                                "configure and build the benchmark again once it is installed"
                              : "note: --no-peer, the peer columns are left out";
    // In CSV mode the note goes to stderr, so stdout holds only the table.
    std::fprintf(o.csv ? stderr : stdout, "%s\n\n", note);
  }
  PrintHeader(o.csv, peer);
  std::vector<Row> rows;
  int wrong = 0;
  for (const int size : o.shortSizes) {
    const Map m = MakeShortQuestionsMap(size);
    // Built once for each size and shared by the measurements at both depths.
    const LocalStepCounts local(m, 4 * kShortPathReach);
    // Each map is measured as a 24-bit image and as an 8-bit image.
    for (const int depth : {24, 8}) {
      for (const Row& r : Measure(lib, m, local, depth, o)) {
        rows.push_back(r);
        PrintRow(r, o.csv, peer);
        if (!r.error.empty()) ++wrong;
      }
    }
  }
  if (!o.csv) PrintSummary(rows, o, peer);
  return wrong;
}

}  // namespace bench
