#pragma once
// Loads the search library (libgridseek_search, include/gridseek_search.h)
// the way any host does: by file name, then each function by its exported
// name (dlopen/dlsym; LoadLibrary/GetProcAddress on Windows). The function
// types come from the header itself, so a call cannot disagree with it.

#include <memory>
#include <string>
#include <vector>

#include "gridseek_search.h"

namespace gstool {

// The functions the tool calls, each by its C name.
struct SearchFunctions {
  decltype(&gridseek_status_text) status_text = nullptr;
  decltype(&gridseek_map_open) map_open = nullptr;
  decltype(&gridseek_map_open_read) map_open_read = nullptr;
  decltype(&gridseek_map_close) map_close = nullptr;
  decltype(&gridseek_map_size) map_size = nullptr;
  decltype(&gridseek_map_get_pixel) map_get_pixel = nullptr;
  decltype(&gridseek_map_bytes) map_bytes = nullptr;
  decltype(&gridseek_searcher_new) searcher_new = nullptr;
  decltype(&gridseek_searcher_free) searcher_free = nullptr;
  decltype(&gridseek_find_path) find_path = nullptr;
  decltype(&gridseek_find_ore) find_ore = nullptr;
  decltype(&gridseek_search_tree) search_tree = nullptr;
  decltype(&gridseek_waypoints) waypoints = nullptr;
};

class SearchLibrary {
 public:
  // Null with a message in `error` when the file does not load or lacks a function.
  static std::unique_ptr<SearchLibrary> Open(const std::string& path, std::string& error);
  ~SearchLibrary();
  SearchLibrary(const SearchLibrary&) = delete;
  SearchLibrary& operator=(const SearchLibrary&) = delete;

  const SearchFunctions& functions() const { return functions_; }

 private:
  SearchLibrary() = default;
  void* handle_ = nullptr;
  SearchFunctions functions_;
};

// Where the tool looks for the library when --library is not given, in order:
// next to the executable, in the library folder of an installed tree (../lib
// from bin), and in the build tree that made the tool.
std::vector<std::string> DefaultLibraryCandidates();

// The library's file name as the loader knows it (its SONAME on Linux).
const char* SearchLibraryFileName();

}  // namespace gstool
