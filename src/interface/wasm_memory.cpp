// The WebAssembly module's two helpers for its host: storage inside the
// module's memory, where a host places the image it hands to 寻路 or 寻矿 and
// the two result variables. Native hosts pass their own memory and have no
// need of them.
#include <cstddef>
#include <cstdlib>

extern "C" {

// A block of `bytes` bytes (16-byte aligned), or 0 when the memory cannot grow
// that far. A failure here is the host's to report; the instance stays usable.
__attribute__((export_name("allocate"))) void* GridseekAllocate(std::size_t bytes) noexcept {
  return std::malloc(bytes);
}

// Gives back a block from allocate; 0 is ignored.
__attribute__((export_name("release"))) void GridseekRelease(void* block) noexcept { std::free(block); }

}  // extern "C"
