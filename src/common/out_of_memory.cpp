#include "common/out_of_memory.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/decimal_digits.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(__wasm__)
// The WebAssembly module has no standard error and no process to end: the
// message goes to the host through the module's one import, then the
// instance traps. The host treats the instance as spent and starts a new one.
extern "C" __attribute__((import_module("gridseek"), import_name("out_of_memory"))) void
GridseekHostOutOfMemory(const char* message, std::size_t length) noexcept;
#endif

namespace gridseek {
namespace {

// Appends `text` at `out` and returns the end.
char* Put(char* out, const char* text) noexcept {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// "gridseek: out of memory: N bytes requested", built without stdio, which
// the WebAssembly module does not link. Returns the length; not terminated.
std::size_t Message(std::uint64_t bytesRequested, char (&text)[96]) noexcept {
  char* out = Put(text, "gridseek: out of memory: ");
  for (const char digit : DecimalDigits(bytesRequested)) *out++ = digit;
  out = Put(out, " bytes requested");
  return static_cast<std::size_t>(out - text);
}

}  // namespace

void OutOfMemory(std::uint64_t bytesRequested) noexcept {
  char text[96];
  const std::size_t length = Message(bytesRequested, text);
#if defined(_WIN32)
  text[length] = '\0';
  MessageBoxA(nullptr, text, "gridseek", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(-1));
#elif defined(__wasm__)
  GridseekHostOutOfMemory(text, length);
  __builtin_trap();
#else
  std::fprintf(stderr, "%.*s\n", static_cast<int>(length), text);
  std::fflush(stderr);
  // _Exit, not exit: the host's atexit handlers and static destructors may
  // themselves need storage that is no longer there.
  std::_Exit(-1);
#endif
}

}  // namespace gridseek
