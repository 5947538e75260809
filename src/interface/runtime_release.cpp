// Built into the shared library only when it carries its own copy of the C++
// runtime (always on Windows, by default on Linux). That copy allocates an
// emergency pool for exceptions when the library is loaded and frees it only
// through __gnu_cxx::__freeres, which nothing calls for a runtime hidden
// inside a library: without the call below every load and unload of the
// library would leave the pool (about 70 KiB) behind in the host's heap.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

// Runs when the library is unloaded (dlclose, FreeLibrary) or the process
// ends; no exception of the library can be in flight then.
[[gnu::destructor]] void ReleaseRuntime() { __gnu_cxx::__freeres(); }

}  // namespace
