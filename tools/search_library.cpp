#include "search_library.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gstool {
namespace {

#ifdef _WIN32
constexpr char kLibraryFile[] = "gridseek_search.dll";
// The two-export library's path search, by its GBK name, to tell that
// library apart from a file that is no gridseek library at all.
constexpr char kTwoExportName[] = "\xD1\xB0\xC2\xB7";
#else
constexpr char kLibraryFile[] = "libgridseek_search.so.0";  // the SONAME: what a program at run time loads
constexpr char kTwoExportName[] = "\xE5\xAF\xBB\xE8\xB7\xAF";
#endif

void* LoadFile(const std::string& path, std::string& error) {
#ifdef _WIN32
  HMODULE handle = LoadLibraryW(std::filesystem::u8path(path).wstring().c_str());
  if (handle == nullptr) error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void*>(handle);
#else
  // A bare file name would make dlopen search the system's library path;
  // the user means the file in the current directory.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
  }
  return handle;
#endif
}

void* FindFunction(void* handle, const char* name) {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

void CloseFile(void* handle) {
#ifdef _WIN32
  FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
  dlclose(handle);
#endif
}

// Looks `name` up into `slot`; false when the library lacks it.
template <typename Function>
bool Bind(void* handle, const char* name, Function& slot) {
  void* found = FindFunction(handle, name);
  slot = reinterpret_cast<Function>(found);
  return found != nullptr;
}

// The first function the library lacks, or nullptr when it has them all.
const char* BindAll(void* handle, SearchFunctions& f) {
#define GSTOOL_BIND(member, name) \
  if (!Bind(handle, name, f.member)) return name;
  GSTOOL_BIND(status_text, "gridseek_status_text")
  GSTOOL_BIND(map_open, "gridseek_map_open")
  GSTOOL_BIND(map_open_read, "gridseek_map_open_read")
  GSTOOL_BIND(map_close, "gridseek_map_close")
  GSTOOL_BIND(map_size, "gridseek_map_size")
  GSTOOL_BIND(map_get_pixel, "gridseek_map_get_pixel")
  GSTOOL_BIND(map_bytes, "gridseek_map_bytes")
  GSTOOL_BIND(searcher_new, "gridseek_searcher_new")
  GSTOOL_BIND(searcher_free, "gridseek_searcher_free")
  GSTOOL_BIND(find_path, "gridseek_find_path")
  GSTOOL_BIND(find_ore, "gridseek_find_ore")
  GSTOOL_BIND(search_tree, "gridseek_search_tree")
  GSTOOL_BIND(waypoints, "gridseek_waypoints")
#undef GSTOOL_BIND
  return nullptr;
}

std::filesystem::path ExecutableDirectory() {
  std::error_code ignored;
#ifdef _WIN32
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (n == 0 || n == MAX_PATH) return {};
  return std::filesystem::path(buffer).parent_path();
#else
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return ignored ? std::filesystem::path() : self.parent_path();
#endif
}

}  // namespace

std::unique_ptr<SearchLibrary> SearchLibrary::Open(const std::string& path, std::string& error) {
  void* handle = LoadFile(path, error);
  if (handle == nullptr) return nullptr;
  std::unique_ptr<SearchLibrary> library(new SearchLibrary());
  library->handle_ = handle;
  if (const char* missing = BindAll(handle, library->functions_); missing != nullptr) {
    if (FindFunction(handle, kTwoExportName) != nullptr) {
      error = path + " is the gridseek library of the two exports; the tool needs the search library, " +
              kLibraryFile + ", which is built and installed beside it";
    } else {
      error = path + " is not a gridseek library: it does not export " + missing;
    }
    return nullptr;
  }
  return library;
}

SearchLibrary::~SearchLibrary() {
  if (handle_ != nullptr) CloseFile(handle_);
}

const char* SearchLibraryFileName() { return kLibraryFile; }

std::vector<std::string> DefaultLibraryCandidates() {
  std::vector<std::string> candidates;
  const auto add = [&candidates](const std::filesystem::path& file) {
    const std::string name = file.lexically_normal().string();
    for (const auto& known : candidates)
      if (known == name) return;
    candidates.push_back(name);
  };
  const auto dir = ExecutableDirectory();
  if (dir.empty()) return candidates;
  add(dir / kLibraryFile);
  // Both folders are relative to the tool's own, so neither an installed
  // tree nor a build tree holds an absolute path.
#ifdef GSTOOL_LIBRARY_FROM_INSTALLED_TOOL
  add(dir / GSTOOL_LIBRARY_FROM_INSTALLED_TOOL / kLibraryFile);
#endif
#ifdef GSTOOL_LIBRARY_FROM_BUILT_TOOL
  add(dir / GSTOOL_LIBRARY_FROM_BUILT_TOOL / kLibraryFile);
#endif
  return candidates;
}

}  // namespace gstool
