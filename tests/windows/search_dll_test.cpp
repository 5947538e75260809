// A Windows host of gridseek_search.dll, built for the DLL's architecture
// (i686 or x86_64): loads it with LoadLibrary and checks that it exports
// exactly the functions gridseek_search.h declares, by their plain names, and
// that on 32-bit Windows they use the C calling convention, where the caller
// removes the arguments. What the functions answer is the linked host's
// concern (tests/consumer/search_consumer.c).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gridseek_search.h"
#include "search_header_functions.h"
#include "support/bmp_writer.h"
#include "windows/export_directory.h"
#include "windows/stack_bytes.h"

namespace {

class SearchDll {
 public:
  SearchDll() : module_(LoadLibraryA(GRIDSEEK_SEARCH_DLL_PATH)) {
    if (module_ == nullptr) throw std::runtime_error("LoadLibrary " GRIDSEEK_SEARCH_DLL_PATH " failed");
  }
  ~SearchDll() { FreeLibrary(module_); }
  SearchDll(const SearchDll&) = delete;
  SearchDll& operator=(const SearchDll&) = delete;

  HMODULE module() const { return module_; }
  void* Find(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }
  // The function `name` as the header declares it.
  template <typename Fn>
  Fn* Get(Fn*, const char* name) const {
    void* found = Find(name);
    if (found == nullptr) throw std::runtime_error(std::string("no export ") + name);
    return reinterpret_cast<Fn*>(found);
  }

 private:
  HMODULE module_;
};

#define GET(dll, function) (dll).Get(&function, #function)

std::vector<std::string> HeaderFunctions() {
  std::vector<std::string> names(std::begin(kSearchHeaderFunctions), std::end(kSearchHeaderFunctions));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SearchDllExports, EveryHeaderFunctionIsFoundByItsPlainName) {
  SearchDll dll;
  ASSERT_GE(HeaderFunctions().size(), 20u);
  for (const std::string& name : HeaderFunctions()) EXPECT_NE(dll.Find(name.c_str()), nullptr) << name;
}

// Reads the export directory of the loaded image itself: no decorated name
// (_name, name@bytes) and nothing of the runtime's beside the header's names.
TEST(SearchDllExports, ExportDirectoryHoldsExactlyTheHeaderFunctions) {
  SearchDll dll;
  const exportdir::ExportDirectory exports = exportdir::Read(dll.module());
  ASSERT_EQ(exports.machine, exportdir::kMachine);
  ASSERT_TRUE(exports.present);
  EXPECT_EQ(exports.dllName, "gridseek_search.dll");
  EXPECT_EQ(exports.functionCount, exports.names.size());
  std::vector<std::string> found;
  for (const auto& entry : exports.names) found.push_back(entry.first);
  EXPECT_EQ(found, HeaderFunctions());
}

#ifndef _WIN64
using stackbytes::Arg;
using stackbytes::BytesLeftOnStack;

// Under cdecl every argument byte is still on the stack when the function
// returns; a __stdcall function would have removed them.
TEST(SearchDllExports, UseTheCdeclConvention) {
  SearchDll dll;
  const testbmp::Bytes image = testbmp::Write(testbmp::FromText({"...", "...", "..."}));
  gridseek_map* map = nullptr;
  gridseek_searcher* searcher = nullptr;
  ASSERT_EQ(GET(dll, gridseek_map_open)(image.data(), image.size(), GRIDSEEK_MAP_COPY, &map), GRIDSEEK_OK);
  ASSERT_EQ(GET(dll, gridseek_searcher_new)(&searcher), GRIDSEEK_OK);

  const std::uint32_t statusArgs[] = {GRIDSEEK_OUT_OF_MEMORY};
  EXPECT_EQ(BytesLeftOnStack(dll.Find("gridseek_status_text"), statusArgs, 1), 4u);

  std::int32_t width = 0, height = 0;
  std::uint32_t bits = 0;
  const std::uint32_t sizeArgs[] = {Arg(map), Arg(&width), Arg(&height), Arg(&bits)};
  EXPECT_EQ(BytesLeftOnStack(dll.Find("gridseek_map_size"), sizeArgs, 4), 16u);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(bits, 24u);

  std::int32_t hit[3] = {-1, -1, -1};
  const std::uint32_t oreArgs[] = {Arg(searcher), Arg(map), 1, 1, Arg(hit)};
  EXPECT_EQ(BytesLeftOnStack(dll.Find("gridseek_find_ore"), oreArgs, 5), 20u);
  // The flood reaches (0, 2) first, whose lower left lies outside the map.
  EXPECT_EQ(std::vector<std::int32_t>(hit, hit + 3), (std::vector<std::int32_t>{0, 2, 1}));

  const std::int32_t* cells = nullptr;
  std::size_t count = 0;
  const std::uint32_t pathArgs[] = {Arg(searcher), Arg(map), 0, 0, 2, 2, 0, Arg(&cells), Arg(&count)};
  EXPECT_EQ(BytesLeftOnStack(dll.Find("gridseek_find_path"), pathArgs, 9), 36u);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::vector<std::int32_t>(cells, cells + 6), (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2}));

  std::int32_t depth[9] = {};
  std::uint8_t parent[9] = {};
  std::uint64_t reached = 0;
  const std::uint32_t treeArgs[] = {Arg(searcher), Arg(map), 0, 0, GRIDSEEK_TREE_PATH,
                                    Arg(depth),    Arg(parent), Arg(&reached)};
  EXPECT_EQ(BytesLeftOnStack(dll.Find("gridseek_search_tree"), treeArgs, 8), 32u);
  EXPECT_EQ(reached, 9u);
  EXPECT_EQ(depth[8], 2);

  GET(dll, gridseek_searcher_free)(searcher);
  GET(dll, gridseek_map_close)(map);
}
#endif  // !_WIN64

}  // namespace
