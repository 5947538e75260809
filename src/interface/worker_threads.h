#pragma once

#include <cstddef>

namespace gridseek {

// Runs work(context, w) for w = 0 .. workers - 1, each on a thread of its
// own, the caller's thread taking w = 0, and returns when all have returned.
// Where threads cannot be started (WebAssembly, or the system refuses one),
// the caller's thread runs the ones that did not start, one after another.
void RunOnWorkers(std::size_t workers, void (*work)(void* context, std::size_t worker), void* context) noexcept;

}  // namespace gridseek
