// Many threads querying shared maps at once, each with a searcher of its own
// (paths, nearest cells, ore, both kinds of tree, many goals), and batches
// spread over several searchers from several threads: every answer must be
// the one the same query gives on one thread. ctest runs it; the tsan suite
// (scripts/suites/tsan.sh) runs it built with -fsanitize=thread, where any
// data race the sanitizer sees fails the run too.
//
//   gridseek_search_threads [THREADS [ROUNDS]]
//   gridseek_search_threads --shared-searcher
//
// THREADS threads (default 4) each ask every query ROUNDS times (default 2),
// each starting at another place in the list; two more threads run batches.
// Prints the number of answers compared and ends with 1 on any difference.
//
// --shared-searcher breaks the rules on purpose: two threads query through
// one searcher. Under ThreadSanitizer that must be reported as a race inside
// the library; the tsan suite runs it first, to show that the library's code
// is instrumented and a race would not go unseen.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "bitmap/bmp24_writer.h"
#include "gridseek_search.h"

namespace {

// splitmix64: the same maps and queries on every run.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// A digest of everything a query hands back.
class Digest {
 public:
  void Add(std::uint64_t v) {
    hash_ = (hash_ ^ v) * 0x100000001B3ull;
    hash_ ^= hash_ >> 29;
  }
  void AddCells(const std::int32_t* cells, std::size_t count) {
    Add(count);
    for (std::size_t i = 0; i < 2 * count; ++i) Add(static_cast<std::uint32_t>(cells[i]));
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kWall = 0x808080;

// Rooms of white with random walls and a little ore, walled pockets, and a
// border of floor so that the edge (which reads black) is ore for the ore
// search.
std::vector<std::uint8_t> MakeMap(std::int32_t width, std::int32_t height, std::uint64_t seed) {
  Rng rng(seed);
  gridseek::Bmp24Writer writer(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t r = rng.Below(100);
      const bool roomWall = (x % 48 == 0 && y % 32 > 3) || (y % 32 == 0 && x % 48 > 5);
      writer.Set(x, y, roomWall || r < 22 ? kWall : r < 24 ? kBlack : kWhite);
    }
  }
  return writer.Take();
}

enum class Kind { path, nearest, ore, pathTree, oreTree, manyGoals };

struct Query {
  Kind kind;
  std::int32_t x, y;
  std::vector<std::int32_t> goals;  // one for a path, several for many goals
};

struct Shared {
  gridseek_map* map;
  std::int32_t width, height;
  std::vector<Query> queries;
  std::vector<std::uint64_t> serial;  // each query's digest on one thread
};

std::uint64_t Ask(gridseek_searcher* searcher, gridseek_paths* paths, const Shared& shared, const Query& q) {
  Digest d;
  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  switch (q.kind) {
    case Kind::path:
    case Kind::nearest: {
      const unsigned flags = q.kind == Kind::nearest ? GRIDSEEK_NEAREST : 0u;
      d.Add(static_cast<std::uint64_t>(
          gridseek_find_path(searcher, shared.map, q.x, q.y, q.goals[0], q.goals[1], flags, &cells, &count)));
      d.AddCells(cells, count);
      break;
    }
    case Kind::ore: {
      std::int32_t hit[3] = {0, 0, 0};
      d.Add(static_cast<std::uint64_t>(gridseek_find_ore(searcher, shared.map, q.x, q.y, hit)));
      d.AddCells(hit, 1);
      d.Add(static_cast<std::uint32_t>(hit[2]));
      break;
    }
    case Kind::pathTree:
    case Kind::oreTree: {
      const std::size_t cellCount = static_cast<std::size_t>(shared.width) * static_cast<std::size_t>(shared.height);
      std::vector<std::int32_t> depth(cellCount);
      std::vector<std::uint8_t> parent(cellCount);
      std::uint64_t reached = 0;
      const unsigned kind = q.kind == Kind::pathTree ? GRIDSEEK_TREE_PATH : GRIDSEEK_TREE_ORE;
      d.Add(static_cast<std::uint64_t>(
          gridseek_search_tree(searcher, shared.map, q.x, q.y, kind, depth.data(), parent.data(), &reached)));
      d.Add(reached);
      for (std::size_t i = 0; i < cellCount; ++i) d.Add(static_cast<std::uint32_t>(depth[i]) << 8 | parent[i]);
      if (q.kind == Kind::pathTree) {
        // A walk of the tree the thread just made, to a goal.
        d.Add(static_cast<std::uint64_t>(gridseek_tree_path(searcher, parent.data(), shared.width, shared.height, q.x,
                                                             q.y, q.goals[0], q.goals[1], &cells, &count)));
        d.AddCells(cells, count);
      }
      break;
    }
    case Kind::manyGoals: {
      d.Add(static_cast<std::uint64_t>(gridseek_find_paths(searcher, shared.map, q.x, q.y, q.goals.data(),
                                                           q.goals.size() / 2, 0, paths)));
      for (std::size_t i = 0; i < gridseek_paths_count(paths); ++i) {
        d.Add(static_cast<std::uint64_t>(gridseek_paths_get(paths, i, &cells, &count)));
        d.AddCells(cells, count);
      }
      break;
    }
  }
  return d.value();
}

// 48 queries of every kind; on a large map (`fewTrees`) only two of them are
// trees, which cover the whole map.
std::vector<Query> MakeQueries(std::int32_t width, std::int32_t height, std::uint64_t seed, bool fewTrees) {
  Rng rng(seed);
  const auto point = [&](std::vector<std::int32_t>& out) {
    out.push_back(rng.Below(width + 4) - 2);
    out.push_back(rng.Below(height + 4) - 2);
  };
  std::vector<Query> queries;
  const Kind kinds[] = {Kind::path, Kind::path, Kind::nearest, Kind::ore, Kind::pathTree, Kind::oreTree,
                        Kind::manyGoals, Kind::path};
  for (int i = 0; i < 48; ++i) {
    Kind kind = kinds[i % 8];
    if (fewTrees && (kind == Kind::pathTree || kind == Kind::oreTree) && i >= 8) kind = Kind::path;
    Query q{kind, rng.Below(width), rng.Below(height), {}};
    const int goals = q.kind == Kind::manyGoals ? 8 : 1;
    for (int g = 0; g < goals; ++g) point(q.goals);
    // Every other path stays near its start: on a large map it runs on a
    // window of the map first.
    if (q.kind == Kind::path && i % 2 == 0) {
      q.goals[0] = q.x + rng.Below(41) - 20;
      q.goals[1] = q.y + rng.Below(41) - 20;
    }
    queries.push_back(std::move(q));
  }
  return queries;
}

struct Tally {
  std::atomic<long> compared{0};
  std::atomic<long> differing{0};
  void Check(bool same, const char* what, std::size_t index) {
    ++compared;
    if (same) return;
    if (++differing <= 5) std::fprintf(stderr, "search threads: %s %zu differs from the serial answer\n", what, index);
  }
};

int ParseCount(const char* arg, int fallback) {
  if (arg == nullptr) return fallback;
  const int n = std::atoi(arg);
  return n > 0 ? n : fallback;
}

}  // namespace

// Two threads, one searcher: a data race by design.
int SharedSearcher() {
  const std::vector<std::uint8_t> file = MakeMap(64, 40, 5);
  gridseek_map* map = nullptr;
  gridseek_searcher* searcher = nullptr;
  if (gridseek_map_open(file.data(), file.size(), GRIDSEEK_MAP_COPY, &map) != GRIDSEEK_OK ||
      gridseek_searcher_new(&searcher) != GRIDSEEK_OK)
    return 2;
  std::latch start(2);
  const auto query = [&] {
    start.arrive_and_wait();
    for (int i = 0; i < 200; ++i) {
      std::int32_t hit[3];
      gridseek_find_ore(searcher, map, i % 64, i % 40, hit);
    }
  };
  std::thread a(query), b(query);
  a.join();
  b.join();
  gridseek_searcher_free(searcher);
  gridseek_map_close(map);
  std::printf("search threads: one searcher shared by two threads\n");
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--shared-searcher") return SharedSearcher();
  const int threads = ParseCount(argc > 1 ? argv[1] : nullptr, 4);
  const int rounds = ParseCount(argc > 2 ? argv[2] : nullptr, 2);

  // Two maps: one large enough that near queries run on windows of it (a
  // window is at most an eighth of the map) and far ones on the whole map,
  // and a small one.
  std::vector<Shared> maps(2);
  const std::int32_t sizes[2][2] = {{1200, 760}, {64, 40}};
  std::vector<std::vector<std::uint8_t>> files;
  for (int m = 0; m < 2; ++m) {
    files.push_back(MakeMap(sizes[m][0], sizes[m][1], 11 + static_cast<std::uint64_t>(m)));
    Shared& s = maps[static_cast<std::size_t>(m)];
    s.width = sizes[m][0];
    s.height = sizes[m][1];
    // One borrowed, one copied.
    const unsigned flags = m == 0 ? GRIDSEEK_MAP_BORROW : GRIDSEEK_MAP_COPY;
    if (gridseek_map_open(files.back().data(), files.back().size(), flags, &s.map) != GRIDSEEK_OK) return 2;
    s.queries = MakeQueries(s.width, s.height, 101 + static_cast<std::uint64_t>(m), m == 0);
  }

  // The serial answers, and the batch of every path query's pair.
  gridseek_searcher* searcher = nullptr;
  gridseek_paths* paths = nullptr;
  if (gridseek_searcher_new(&searcher) != GRIDSEEK_OK || gridseek_paths_new(&paths) != GRIDSEEK_OK) return 2;
  std::vector<std::vector<std::int32_t>> pairs(2);
  std::vector<std::vector<std::uint64_t>> singles(2);
  for (std::size_t m = 0; m < 2; ++m) {
    for (const Query& q : maps[m].queries) {
      maps[m].serial.push_back(Ask(searcher, paths, maps[m], q));
      if (q.kind != Kind::path) continue;
      pairs[m].insert(pairs[m].end(), {q.x, q.y, q.goals[0], q.goals[1]});
      const std::int32_t* cells = nullptr;
      std::size_t count = 0;
      Digest d;
      d.Add(static_cast<std::uint64_t>(
          gridseek_find_path(searcher, maps[m].map, q.x, q.y, q.goals[0], q.goals[1], 0, &cells, &count)));
      d.AddCells(cells, count);
      singles[m].push_back(d.value());
    }
  }
  gridseek_paths_free(paths);
  gridseek_searcher_free(searcher);

  Tally tally;
  std::latch start(threads + 2);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      gridseek_searcher* own = nullptr;
      gridseek_paths* list = nullptr;
      if (gridseek_searcher_new(&own) != GRIDSEEK_OK || gridseek_paths_new(&list) != GRIDSEEK_OK) std::abort();
      start.arrive_and_wait();
      for (int r = 0; r < rounds; ++r) {
        for (std::size_t m = 0; m < 2; ++m) {
          const std::vector<Query>& queries = maps[m].queries;
          for (std::size_t k = 0; k < queries.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(t) * 7 + static_cast<std::size_t>(r) * 3) % queries.size();
            tally.Check(Ask(own, list, maps[m], queries[i]) == maps[m].serial[i], "query", i);
          }
        }
      }
      gridseek_paths_free(list);
      gridseek_searcher_free(own);
    });
  }
  // Batches over one to three searchers of their own, from two threads.
  for (int b = 0; b < 2; ++b) {
    running.emplace_back([&, b] {
      gridseek_searcher* own[3] = {};
      gridseek_paths* list = nullptr;
      for (gridseek_searcher*& s : own)
        if (gridseek_searcher_new(&s) != GRIDSEEK_OK) std::abort();
      if (gridseek_paths_new(&list) != GRIDSEEK_OK) std::abort();
      start.arrive_and_wait();
      for (int r = 0; r < rounds; ++r) {
        for (std::size_t m = 0; m < 2; ++m) {
          const std::size_t count = static_cast<std::size_t>(1 + (r + b) % 3);
          const int status = gridseek_find_many(own, count, maps[m].map, pairs[m].data(), pairs[m].size() / 4,
                                                (r & 1) != 0 ? GRIDSEEK_NEAREST : 0u, list);
          tally.Check(status == GRIDSEEK_OK && gridseek_paths_count(list) == singles[m].size(), "batch", m);
          if ((r & 1) != 0 || status != GRIDSEEK_OK) continue;  // nearest answers differ from the plain ones
          for (std::size_t i = 0; i < gridseek_paths_count(list); ++i) {
            const std::int32_t* cells = nullptr;
            std::size_t n = 0;
            Digest d;
            d.Add(static_cast<std::uint64_t>(gridseek_paths_get(list, i, &cells, &n)));
            d.AddCells(cells, n);
            tally.Check(d.value() == singles[m][i], "batch answer", i);
          }
        }
      }
      gridseek_paths_free(list);
      for (gridseek_searcher* s : own) gridseek_searcher_free(s);
    });
  }
  for (std::thread& t : running) t.join();
  for (Shared& s : maps) gridseek_map_close(s.map);

  std::printf("search threads: %d threads x %d rounds and 2 batch threads: %ld answers compared, %ld differ\n", threads,
              rounds, tally.compared.load(), tally.differing.load());
  return tally.differing.load() == 0 ? 0 : 1;
}
