// The native files of a wheel, run on the platform they are built for (under
// qemu-user or wine when that is not this machine): loads the two-export
// library and the search library from the paths given, finds the two exports
// the way the package's loader does (python/src/gridseek/_loader.py: by
// ordinal on Windows, by name elsewhere; __stdcall on 32-bit Windows), runs
// every case of the case files through the two exports and through the
// search library's map, path and ore functions (whose exact cells, cut to
// 16-bit words, must be the case's record), and prints the search library's
// map report on each case's map for comparison with other platforms'.
//
//   gridseek_wheel_host LIBRARY SEARCH_LIBRARY CASES_DIR
//
// Output: "report NAME: TEXT" per case and per damaged copy of its map
// (NAME/cut-N: the first N bytes; NAME/set-OFFSET-VALUE: a 32-bit field
// overwritten), the report's newlines as " | ";
// "FAIL ..." per failing case and way, and "wheel host: N passed, N failed
// (N maps the search library does not open)" last (each case counts once per
// way). Exit status 0 when every case passed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/case_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32) && !defined(_WIN64)
#define EXPORT_CALL __stdcall
#else
#define EXPORT_CALL
#endif

using OreFn = void(EXPORT_CALL*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t);
using PathFn = void(EXPORT_CALL*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t);
using DescribeFn = std::size_t (*)(const void*, std::size_t, char*, std::size_t);
// The search library's functions (include/gridseek_search.h), with opaque
// handles as void pointers.
using MapOpenFn = int (*)(const void*, std::size_t, unsigned, void**);
using MapCloseFn = void (*)(void*);
using SearcherNewFn = int (*)(void**);
using SearcherFreeFn = void (*)(void*);
using FindPathFn = int (*)(void*, const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, unsigned,
                           const std::int32_t**, std::size_t*);
using FindOreFn = int (*)(void*, const void*, std::int32_t, std::int32_t, std::int32_t*);

class Module {
 public:
  explicit Module(const std::string& path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path.c_str());
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + path);
  }
  ~Module() {
#ifdef _WIN32
    FreeLibrary(handle_);
#else
    dlclose(handle_);
#endif
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  template <typename Fn>
  Fn Find(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
#else
    return reinterpret_cast<Fn>(dlsym(handle_, name));
#endif
  }
#ifdef _WIN32
  template <typename Fn>
  Fn Find(WORD ordinal) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle_, MAKEINTRESOURCEA(ordinal))));
  }
#endif

 private:
#ifdef _WIN32
  HMODULE handle_;
#else
  void* handle_;
#endif
};

std::string Report(DescribeFn describe, const testcase::Bytes& map) {
  const void* bytes = map.empty() ? nullptr : map.data();
  std::string text(describe(bytes, map.size(), nullptr, 0) + 1, '\0');
  text.resize(describe(bytes, map.size(), text.data(), text.size()));
  std::string line;
  for (const char ch : text) line += ch == '\n' ? std::string(" | ") : std::string(1, ch);
  return line;
}

// A case's map and damaged copies of it, named: every way the header check
// can refuse a map, and sizes and offsets near the edges of the file.
std::vector<std::pair<std::string, testcase::Bytes>> MapAndDamagedCopies(const testcase::Case& c) {
  std::vector<std::pair<std::string, testcase::Bytes>> maps{{c.name, c.noImage ? testcase::Bytes{} : c.image}};
  if (c.noImage) return maps;
  const testcase::Bytes& image = c.image;
  for (const std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{14}, std::size_t{53}, std::size_t{54},
                                image.size() / 2, image.size() - 1}) {
    if (cut < image.size()) {
      maps.emplace_back(c.name + "/cut-" + std::to_string(cut), testcase::Bytes(image.begin(), image.begin() +
                                                                                  static_cast<std::ptrdiff_t>(cut)));
    }
  }
  const std::uint32_t size = static_cast<std::uint32_t>(image.size());
  const std::pair<std::size_t, std::uint32_t> fields[] = {
      {2, size + 1}, {2, 0xFFFFFFFFu}, {10, size}, {10, 0xFFFFFFF0u}, {14, 0}, {14, 64},
      {18, 0x7FFFFFFFu}, {22, 0x80000000u}, {26, 0x00020001u}, {26, 0x00100001u}, {30, 1}, {46, 0xFFFFu}};
  for (const auto& [offset, value] : fields) {
    if (offset + 4 > image.size()) continue;
    testcase::Bytes damaged = image;
    for (std::size_t i = 0; i < 4; ++i) damaged[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    maps.emplace_back(c.name + "/set-" + std::to_string(offset) + "-" + std::to_string(value), damaged);
  }
  return maps;
}

struct SearchLibrary {
  MapOpenFn mapOpen;
  MapCloseFn mapClose;
  SearcherNewFn searcherNew;
  SearcherFreeFn searcherFree;
  FindPathFn findPath;
  FindOreFn findOre;

  bool Complete() const {
    return mapOpen != nullptr && mapClose != nullptr && searcherNew != nullptr && searcherFree != nullptr &&
           findPath != nullptr && findOre != nullptr;
  }
};

void AppendWord(testcase::Bytes& record, std::int32_t value) {
  record.push_back(static_cast<std::uint8_t>(value & 0xFF));
  record.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The case's call through the search library, as the record the two exports
// give: each exact coordinate cut to its low 16 bits. None for a map the
// search library does not open (one that does not decode: the two exports
// answer on it as if every cell were black, the search library refuses it).
std::optional<testcase::Bytes> RunSearch(const SearchLibrary& search, void* searcher, const testcase::Case& c) {
  void* map = nullptr;
  const void* bytes = c.noImage || c.image.empty() ? nullptr : c.image.data();
  if (search.mapOpen(bytes, c.noImage ? 0 : c.image.size(), 0, &map) != 0) return std::nullopt;
  testcase::Bytes record;
  if (c.call == testcase::Case::Call::kOre) {
    std::int32_t hit[3] = {0, 0, 0};
    if (search.findOre(searcher, map, c.args[0], c.args[1], hit) == 0) {
      for (const std::int32_t value : hit) AppendWord(record, value);
    }
  } else {
    const std::int32_t* cells = nullptr;
    std::size_t count = 0;
    if (search.findPath(searcher, map, c.args[0], c.args[1], c.args[2], c.args[3], 0, &cells, &count) == 0) {
      for (std::size_t i = 0; i < 2 * count; ++i) AppendWord(record, cells[i]);
    }
  }
  search.mapClose(map);
  return record;
}

int Run(const std::string& library_path, const std::string& search_path, const std::string& cases_dir) {
  const Module library(library_path);
  const Module searchLibrary(search_path);
#ifdef _WIN32
  const auto path = library.Find<PathFn>(WORD{2});
  const auto ore = library.Find<OreFn>(WORD{1});
#else
  const auto path = library.Find<PathFn>("\xE5\xAF\xBB\xE8\xB7\xAF");  // 寻路
  const auto ore = library.Find<OreFn>("\xE5\xAF\xBB\xE7\x9F\xBF");    // 寻矿
#endif
  const auto describe = searchLibrary.Find<DescribeFn>("gridseek_describe_map");
  const SearchLibrary search{searchLibrary.Find<MapOpenFn>("gridseek_map_open"),
                             searchLibrary.Find<MapCloseFn>("gridseek_map_close"),
                             searchLibrary.Find<SearcherNewFn>("gridseek_searcher_new"),
                             searchLibrary.Find<SearcherFreeFn>("gridseek_searcher_free"),
                             searchLibrary.Find<FindPathFn>("gridseek_find_path"),
                             searchLibrary.Find<FindOreFn>("gridseek_find_ore")};
  if (path == nullptr || ore == nullptr || describe == nullptr || !search.Complete()) {
    std::fprintf(stderr, "wheel host: an export is missing (path %s, ore %s, the search library's %s)\n",
                 path ? "found" : "missing", ore ? "found" : "missing",
                 describe != nullptr && search.Complete() ? "all found" : "not all found");
    return 1;
  }
  void* searcher = nullptr;
  if (search.searcherNew(&searcher) != 0) {
    std::fprintf(stderr, "wheel host: gridseek_searcher_new failed\n");
    return 1;
  }
  const testcase::Entry entry{
      [ore](std::intptr_t* p, std::intptr_t* q, std::int32_t x, std::int32_t y) { ore(p, q, x, y); },
      [path](std::intptr_t* p, std::intptr_t* q, std::int32_t sx, std::int32_t sy, std::int32_t gx,
             std::int32_t gy) { path(p, q, sx, sy, gx, gy); }};

  int passed = 0;
  int failed = 0;
  int unopened = 0;
  for (const testcase::Case& c : testcase::LoadCases(cases_dir)) {
    bool consistent = false;
    const testcase::Bytes result = testcase::Run(c, entry, consistent);
    if (consistent && result == c.expected) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s (%s:%d): got %s, expected %s%s\n", c.name.c_str(), c.file.c_str(), c.line,
                  testcase::Hex(result).c_str(), testcase::Hex(c.expected).c_str(),
                  consistent ? "" : "; address and count disagree, or the map was written");
    }
    const std::optional<testcase::Bytes> searched = RunSearch(search, searcher, c);
    if (!searched) {
      ++unopened;
    } else if (*searched == c.expected) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s (%s:%d) through the search library: got %s, expected %s\n", c.name.c_str(),
                  c.file.c_str(), c.line, testcase::Hex(*searched).c_str(), testcase::Hex(c.expected).c_str());
    }
    for (const auto& [name, map] : MapAndDamagedCopies(c)) {
      std::printf("report %s: %s\n", name.c_str(), Report(describe, map).c_str());
    }
  }
  search.searcherFree(searcher);
  std::printf("wheel host: %d passed, %d failed (%d maps the search library does not open)\n", passed, failed,
              unopened);
  return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gridseek_wheel_host LIBRARY SEARCH_LIBRARY CASES_DIR\n");
    return 2;
  }
  try {
    return Run(argv[1], argv[2], argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "wheel host: %s\n", error.what());
    return 1;
  }
}
