#pragma once
// The export directory of a loaded module, read from its image in memory:
// what the loader itself sees, with no tool in between.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace exportdir {

// The machine this test program (and so the DLL it loads) is built for.
#ifdef _WIN64
inline constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
#else
inline constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
#endif

struct ExportDirectory {
  WORD machine = 0;
  bool present = false;  // the image has an export directory; the rest holds only then
  std::string dllName;
  DWORD base = 0;
  DWORD functionCount = 0;
  // Each exported name with its ordinal, in the directory's order.
  std::vector<std::pair<std::string, unsigned>> names;
};

inline ExportDirectory Read(HMODULE module) {
  ExportDirectory out;
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  out.machine = nt->FileHeader.Machine;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0) return out;
  out.present = true;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  out.dllName = reinterpret_cast<const char*>(base + exports->Name);
  out.base = exports->Base;
  out.functionCount = exports->NumberOfFunctions;
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    out.names.emplace_back(reinterpret_cast<const char*>(base + names[i]), ordinals[i] + exports->Base);
  return out;
}

}  // namespace exportdir
