/*
 * Opens a gridseek shared library at run time, resolves its two exports and wraps the calls to
 * them. Open loads the file and looks up both entry points into an Exports record, which the
 * object owns and releases in its destructor. FindPath and FindOre pass the image's address and
 * size through two in-out integers. The library writes its result's address and length back into
 * them, and CopyResult copies those bytes into a vector. DefaultLibraryCandidates builds the
 * fallback list of files from the executable's own folder.
 */
#include "library_loading.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gstool {
namespace {

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the exports are called with __stdcall; elsewhere the platform's default
// convention applies.
#define GSTOOL_CALL __stdcall
#else
#define GSTOOL_CALL
#endif

using PathFn = void(GSTOOL_CALL*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t);
using OreFn = void(GSTOOL_CALL*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t);

#ifdef _WIN32
// Windows builds export the GBK spellings of the names.
constexpr char kPathName[] = "\xD1\xB0\xC2\xB7";  // 寻路
constexpr char kOreName[] = "\xD1\xB0\xBF\xF3";   // 寻矿
#else
constexpr char kPathName[] = "\xE5\xAF\xBB\xE8\xB7\xAF";  // 寻路
constexpr char kOreName[] = "\xE5\xAF\xBB\xE7\x9F\xBF";   // 寻矿
#endif

#ifdef _WIN32
constexpr char kLibraryFile[] = "gridseek.dll";
#else
constexpr char kLibraryFile[] = "libgridseek.so.0";  // the SONAME: what a program at run time loads
#endif

std::vector<std::uint8_t> CopyResult(std::intptr_t p, std::intptr_t q) {
  // A null address or a length of zero or less is the empty result; otherwise exactly q bytes are
  // copied from address p.
  if (p == 0 || q <= 0) return {};
  const auto* first = reinterpret_cast<const std::uint8_t*>(p);
  return {first, first + q};
}

std::filesystem::path ExecutableDirectory() {
  std::error_code ignored;
#ifdef _WIN32
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // When n equals MAX_PATH the name was cut short, so no directory is returned rather than a wrong
  // one.
  if (n == 0 || n == MAX_PATH) return {};
  return std::filesystem::path(buffer).parent_path();
#else
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  // Any error reading the link yields an empty path, and DefaultLibraryCandidates then returns no
  // candidates.
  return ignored ? std::filesystem::path() : self.parent_path();
#endif
}

}  // namespace

struct GridseekLibrary::Exports {
#ifdef _WIN32
  HMODULE handle = nullptr;
#else
  void* handle = nullptr;
#endif
  PathFn path = nullptr;
  OreFn ore = nullptr;
};

std::unique_ptr<GridseekLibrary> GridseekLibrary::Open(const std::string& path, std::string& error) {
  auto exports = std::make_unique<Exports>();
#ifdef _WIN32
  // u8path reads the argument as UTF-8, so a non-ASCII path reaches LoadLibraryW intact.
  exports->handle = LoadLibraryW(std::filesystem::u8path(path).wstring().c_str());
  if (exports->handle == nullptr) {
    error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // The cast goes through void* because GetProcAddress returns a generic function pointer type.
  exports->path = reinterpret_cast<PathFn>(reinterpret_cast<void*>(GetProcAddress(exports->handle, kPathName)));
  exports->ore = reinterpret_cast<OreFn>(reinterpret_cast<void*>(GetProcAddress(exports->handle, kOreName)));
#else
  // A bare file name would make dlopen search the system's library path;
  // the user means the file in the current directory.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves all symbols at load time, so unresolved dependencies fail here rather than
  // at the first call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
  exports->handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (exports->handle == nullptr) {
    const char* why = dlerror();
    error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
    return nullptr;
  }
  exports->path = reinterpret_cast<PathFn>(dlsym(exports->handle, kPathName));
  exports->ore = reinterpret_cast<OreFn>(dlsym(exports->handle, kOreName));
#endif
  if (exports->path == nullptr || exports->ore == nullptr) {
    // Names the path export when it is missing, otherwise the ore export; when both are missing
    // only the path export is named.
    error = path + " is not a gridseek library: it does not export " +
            (exports->path == nullptr ? std::string("寻路") : std::string("寻矿"));
#ifdef _WIN32
    // The handle is released before returning null, since no object will own it.
    FreeLibrary(exports->handle);
#else
    dlclose(exports->handle);
#endif
    return nullptr;
  }
  // Uses new because the constructor is private, which make_unique cannot reach.
  std::unique_ptr<GridseekLibrary> library(new GridseekLibrary());
  library->exports_ = std::move(exports);
  return library;
}

GridseekLibrary::~GridseekLibrary() {
  // Guards against an object whose exports_ was never set.
  if (exports_ == nullptr) return;
#ifdef _WIN32
  FreeLibrary(exports_->handle);
#else
  dlclose(exports_->handle);
#endif
}

std::vector<std::uint8_t> GridseekLibrary::FindPath(const std::vector<std::uint8_t>& image, std::int32_t x0,
                                                    std::int32_t y0, std::int32_t x1, std::int32_t y1) const {
  std::intptr_t p = image.empty() ? 0 : reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  // The library reads the image through p and q and overwrites them with its result's address and
  // length.
  exports_->path(&p, &q, x0, y0, x1, y1);
  return CopyResult(p, q);
}

std::vector<std::uint8_t> GridseekLibrary::FindOre(const std::vector<std::uint8_t>& image, std::int32_t x,
                                                   std::int32_t y) const {
  std::intptr_t p = image.empty() ? 0 : reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  exports_->ore(&p, &q, x, y);
  return CopyResult(p, q);
}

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
