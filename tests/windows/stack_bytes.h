#pragma once
// What a call leaves on the stack on 32-bit Windows, where the calling
// convention decides who removes the arguments: the callee under __stdcall
// (none left), the caller under cdecl (all of them left).

#ifndef _WIN64
#include <cstdint>

namespace stackbytes {

// The stack pointer around the call, kept in static storage, which the
// pushes do not move.
inline std::uint32_t gEspBefore, gEspAfter;

// Calls `fn` with `count` (at least 1) hand-pushed 32-bit arguments (the last
// pushed first) and answers how many of their bytes are still on the stack
// afterwards. The stack pointer is put back either way.
inline std::uint32_t BytesLeftOnStack(void* fn, const std::uint32_t* args, int count) {
  const std::uint32_t* last = args + count - 1;
  asm volatile(
      "movl %%esp, %[before]\n\t"
      "1:\n\t"
      "pushl (%[arg])\n\t"
      "subl $4, %[arg]\n\t"
      "decl %[n]\n\t"
      "jnz 1b\n\t"
      "call *%[fn]\n\t"
      "movl %%esp, %[after]\n\t"
      "movl %[before], %%esp\n\t"
      : [before] "=m"(gEspBefore), [after] "=m"(gEspAfter), [arg] "+S"(last), [n] "+D"(count)
      : [fn] "b"(fn)
      : "eax", "ecx", "edx", "memory", "cc");
  return gEspBefore - gEspAfter;
}

// An address as a pushed argument.
template <typename T>
std::uint32_t Arg(T* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace stackbytes
#endif  // !_WIN64
