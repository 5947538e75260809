#pragma once

#include <cstdint>

namespace gridseek {

// The library's one fatal condition. Shows a message naming the number of
// bytes that could not be had (stderr; a modal message box on Windows), then
// ends the host process with exit code -1. Never returns. In the WebAssembly
// module the message goes to the host's gridseek.out_of_memory import
// (address and length of the text) and the instance then traps.
[[noreturn]] void OutOfMemory(std::uint64_t bytesRequested) noexcept;

}  // namespace gridseek
