// Child process of the host test: loads gridseek.dll and hands it a map
// whose search grid no process can have, so the library must show its
// message and end the process with exit code -1.
//
//   out_of_storage_child record   MessageBoxA of the DLL replaced by a
//                                 recorder that prints text and style
//   out_of_storage_child plain    the real MessageBoxA
// "returned" on the output means the call came back, which it must not.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/oversized_map.h"

namespace {

#ifdef _WIN64
using OreFn = void (*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t);
#else
using OreFn = void(__stdcall*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t);
#endif

int WINAPI RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const UINT modality = type & MB_MODEMASK;
  std::printf("message box: owner %p, caption \"%s\", text \"%s\", %s\n", static_cast<void*>(owner),
              caption != nullptr ? caption : "", text != nullptr ? text : "",
              modality == MB_TASKMODAL || modality == MB_SYSTEMMODAL || owner != nullptr ? "modal"
                                                                                   : "not task-modal");
  std::fflush(stdout);
  return IDOK;
}

// Points the module's import of user32!MessageBoxA at the recorder.
bool ReplaceMessageBox(HMODULE module) {
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name != 0; ++imp) {
    if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), "user32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if ((names->u1.Ordinal & IMAGE_ORDINAL_FLAG) != 0) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "MessageBoxA") != 0) continue;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<std::uintptr_t>(&RecordMessageBox);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool record = argc > 1 && std::strcmp(argv[1], "record") == 0;
  HMODULE dll = LoadLibraryA(GRIDSEEK_DLL_PATH);
  if (dll == nullptr) {
    std::printf("LoadLibrary failed\n");
    return 2;
  }
  if (record && !ReplaceMessageBox(dll)) {
    std::printf("no MessageBoxA import to replace\n");
    return 3;
  }
  const auto ore = reinterpret_cast<OreFn>(reinterpret_cast<void*>(GetProcAddress(dll, "\xD1\xB0\xBF\xF3")));
  if (ore == nullptr) {
    std::printf("export missing\n");
    return 4;
  }
  const std::vector<std::uint8_t> real = oversized::RealBytes();
  std::intptr_t p = reinterpret_cast<std::intptr_t>(real.data());
  auto q = static_cast<std::intptr_t>(oversized::kCount);
  std::fflush(stdout);
  ore(&p, &q, oversized::kStartX, oversized::kStartY);
  std::printf("returned: p %lld q %lld\n", static_cast<long long>(p), static_cast<long long>(q));
  return 0;
}
