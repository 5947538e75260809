// A Windows host of gridseek.dll, built for the DLL's architecture (i686 or
// x86_64): loads it with LoadLibrary, finds both entry points by their GBK
// names and by ordinal, checks the export directory and (on 32-bit Windows)
// the calling convention, runs the behavioural case files, and checks the
// out-of-storage exit and what unloading releases.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/case_file.h"
#include "support/oversized_map.h"
#include "windows/export_directory.h"
#include "windows/stack_bytes.h"

namespace {

static_assert(sizeof(std::intptr_t) == sizeof(void*), "the callers' variables hold an address: 32 or 64 bits");

#ifdef _WIN64
#define HOST_CALL
#else
#define HOST_CALL __stdcall
#endif

// What a Windows host declares: __stdcall on 32-bit Windows (x64 has one
// calling convention), 32-bit coordinates, no return value.
using OreFn = void(HOST_CALL*)(std::intptr_t* p, std::intptr_t* q, std::int32_t x, std::int32_t y);
using PathFn = void(HOST_CALL*)(std::intptr_t* p, std::intptr_t* q, std::int32_t startX, std::int32_t startY,
                                std::int32_t goalX, std::int32_t goalY);

constexpr char kGbkOre[] = "\xD1\xB0\xBF\xF3";   // 寻矿
constexpr char kGbkPath[] = "\xD1\xB0\xC2\xB7";  // 寻路

std::string DllPath() { return GRIDSEEK_DLL_PATH; }

class Dll {
 public:
  Dll() : module_(LoadLibraryA(DllPath().c_str())) {
    if (module_ == nullptr) throw std::runtime_error("LoadLibrary " + DllPath() + " failed");
  }
  ~Dll() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Dll(const Dll&) = delete;
  Dll& operator=(const Dll&) = delete;

  HMODULE module() const { return module_; }
  FARPROC Find(const char* name) const { return GetProcAddress(module_, name); }
  FARPROC Find(WORD ordinal) const { return GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)); }
  OreFn ore() const { return reinterpret_cast<OreFn>(reinterpret_cast<void*>(Find(kGbkOre))); }
  PathFn path() const { return reinterpret_cast<PathFn>(reinterpret_cast<void*>(Find(kGbkPath))); }
  void Release() {
    FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_;
};

testcase::Bytes Copy(std::intptr_t p, std::intptr_t q) {
  if (p == 0 || q <= 0) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
  return {bytes, bytes + q};
}

testcase::Bytes White3x3() { return testbmp::Write(testbmp::FromText({"...", "...", "..."})); }

// ---------------------------------------------------------------------------

TEST(Exports, BothAreFoundByGbkNameAndByOrdinal) {
  Dll dll;
  EXPECT_NE(dll.Find(kGbkOre), nullptr);
  EXPECT_NE(dll.Find(kGbkPath), nullptr);
  EXPECT_EQ(dll.Find(WORD{1}), dll.Find(kGbkOre));
  EXPECT_EQ(dll.Find(WORD{2}), dll.Find(kGbkPath));
  EXPECT_NE(dll.Find(kGbkOre), dll.Find(kGbkPath));
}

TEST(Exports, NoOtherNameOrOrdinalIsFound) {
  Dll dll;
  EXPECT_EQ(dll.Find(WORD{3}), nullptr);
  for (const char* name : {"\xE5\xAF\xBB\xE7\x9F\xBF", "\xE5\xAF\xBB\xE8\xB7\xAF",        // UTF-8
                           "\xD1\xB0\xBF\xF3@16", "_\xD1\xB0\xBF\xF3@16", "\xD1\xB0\xC2\xB7@24",  // decorated
                           "DllMain", "DllEntryPoint", "RunOreSearch"}) {
    EXPECT_EQ(dll.Find(name), nullptr) << name;
  }
}

// Reads the export directory of the loaded image itself.
TEST(Exports, ExportDirectoryHoldsExactlyTheTwoGbkNames) {
  Dll dll;
  const exportdir::ExportDirectory exports = exportdir::Read(dll.module());
  ASSERT_EQ(exports.machine, exportdir::kMachine);
  ASSERT_TRUE(exports.present);
  EXPECT_EQ(exports.base, 1u);
  ASSERT_EQ(exports.functionCount, 2u);
  ASSERT_EQ(exports.names.size(), 2u);
  const std::vector<std::pair<std::string, unsigned>> expected{{kGbkOre, 1u}, {kGbkPath, 2u}};
  EXPECT_EQ(exports.names, expected);
}

#ifndef _WIN64
using stackbytes::Arg;
using stackbytes::BytesLeftOnStack;

TEST(Exports, UseTheStdcallConvention) {
  Dll dll;
  const testcase::Bytes image = White3x3();
  std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  const std::uint32_t oreArgs[] = {Arg(&p), Arg(&q), 1, 1};
  EXPECT_EQ(BytesLeftOnStack(reinterpret_cast<void*>(dll.Find(kGbkOre)), oreArgs, 4), 0u);
  // The flood reaches (0, 2) first, whose lower left lies outside the map.
  EXPECT_EQ(testcase::Hex(Copy(p, q)), "00 00 02 00 01 00");

  p = reinterpret_cast<std::intptr_t>(image.data());
  q = static_cast<std::intptr_t>(image.size());
  const std::uint32_t pathArgs[] = {Arg(&p), Arg(&q), 0, 0, 2, 2};
  EXPECT_EQ(BytesLeftOnStack(reinterpret_cast<void*>(dll.Find(kGbkPath)), pathArgs, 6), 0u);
  EXPECT_EQ(testcase::Hex(Copy(p, q)), "00 00 00 00 01 00 01 00 02 00 02 00");
}
#endif  // !_WIN64

// ---------------------------------------------------------------------------
// The behavioural cases shared with the Linux suite.

const std::vector<testcase::Case>& Cases() {
  static const std::vector<testcase::Case> cases = testcase::LoadCases(testcase::DefaultCasesDir());
  return cases;
}

class CaseFile : public ::testing::TestWithParam<testcase::Case> {
 protected:
  static void SetUpTestSuite() { dll_ = new Dll; }
  static void TearDownTestSuite() {
    delete dll_;
    dll_ = nullptr;
  }
  static Dll* dll_;
};
Dll* CaseFile::dll_ = nullptr;

TEST_P(CaseFile, ResultMatches) {
  const testcase::Case& c = GetParam();
  const OreFn ore = dll_->ore();
  const PathFn path = dll_->path();
  ASSERT_NE(ore, nullptr);
  ASSERT_NE(path, nullptr);
  const testcase::Entry entry{
      [ore](std::intptr_t* p, std::intptr_t* q, std::int32_t x, std::int32_t y) { ore(p, q, x, y); },
      [path](std::intptr_t* p, std::intptr_t* q, std::int32_t sx, std::int32_t sy, std::int32_t gx,
             std::int32_t gy) { path(p, q, sx, sy, gx, gy); }};
  bool consistent = false;
  const testcase::Bytes result = testcase::Run(c, entry, consistent);
  EXPECT_TRUE(consistent) << "address and count disagree, or the image was written";
  EXPECT_EQ(testcase::Hex(result), testcase::Hex(c.expected)) << c.file << ":" << c.line << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<testcase::Case>& p) { return p.param.name; });

// ---------------------------------------------------------------------------
// The two caller variables across calls.

TEST(CallerVariables, EmptyResultLeavesZeroInBoth) {
  Dll dll;
  const testcase::Bytes image = White3x3();
  std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  dll.path()(&p, &q, 0, 0, 5, 5);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(q, 0);
}

TEST(CallerVariables, PreviousResultMayBeTheNextImage) {
  Dll dll;
  const testcase::Bytes image = White3x3();
  std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  dll.path()(&p, &q, 0, 0, 2, 2);
  ASSERT_EQ(q, 12);
  // The path record is no BMP file: everything reads black, so the ore search
  // reports its start with code 1.
  dll.ore()(&p, &q, 7, 8);
  EXPECT_EQ(testcase::Hex(Copy(p, q)), "07 00 08 00 01 00");
}

TEST(CallerVariables, PathThenFruitlessOreWritesZeroAndKeepsImage) {
  Dll dll;
  const testcase::Bytes walls = testbmp::Write(testbmp::FromText({"###", "#.#", "###"}));
  const testcase::Bytes before = walls;
  const testcase::Bytes image = White3x3();
  std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  dll.path()(&p, &q, 0, 0, 2, 0);
  ASSERT_EQ(q, 12);
  p = reinterpret_cast<std::intptr_t>(walls.data());
  q = static_cast<std::intptr_t>(walls.size());
  dll.ore()(&p, &q, 1, 1);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(walls, before);
}

// ---------------------------------------------------------------------------
// Unload.

// Whether `address` is the start of a block in use in any heap of the process.
bool HeapBlockInUse(const void* address) {
  std::vector<HANDLE> heaps(256);
  const DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  for (DWORD i = 0; i < n && i < heaps.size(); ++i) {
    PROCESS_HEAP_ENTRY entry;
    entry.lpData = nullptr;
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0 && entry.lpData == address) return true;
    }
  }
  return false;
}

TEST(Unload, FreeLibraryReleasesTheResult) {
  auto dll = std::make_unique<Dll>();
  const testcase::Bytes image = White3x3();
  std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
  std::intptr_t q = static_cast<std::intptr_t>(image.size());
  dll->path()(&p, &q, 0, 0, 2, 2);
  ASSERT_EQ(q, 12);
  const void* result = reinterpret_cast<const void*>(p);
  ASSERT_TRUE(HeapBlockInUse(result)) << "the result block is not visible to HeapWalk";
  dll->Release();
  ASSERT_EQ(GetModuleHandleA("gridseek.dll"), nullptr) << "the DLL is still loaded";
  EXPECT_FALSE(HeapBlockInUse(result));
}

TEST(Unload, ReloadedLibraryStartsAfresh) {
  const testcase::Bytes image = White3x3();
  testcase::Bytes first;
  for (int round = 0; round < 3; ++round) {
    Dll dll;
    std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
    std::intptr_t q = static_cast<std::intptr_t>(image.size());
    dll.ore()(&p, &q, 1, 1);
    if (round == 0) first = Copy(p, q);
    EXPECT_EQ(Copy(p, q), first) << "round " << round;
    EXPECT_EQ(testcase::Hex(first), "00 00 02 00 01 00");
  }
  EXPECT_EQ(GetModuleHandleA("gridseek.dll"), nullptr);
}

// Bytes in use in all heaps of the process.
std::size_t HeapBytesInUse() {
  std::vector<HANDLE> heaps(256);
  const DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  std::size_t total = 0;
  for (DWORD i = 0; i < n && i < heaps.size(); ++i) {
    PROCESS_HEAP_ENTRY entry;
    entry.lpData = nullptr;
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
  }
  return total;
}

// Whatever the DLL or the runtime linked into it sets up when it is loaded
// (a C++ runtime would add an emergency pool for exceptions, some 70 KiB)
// must be given back at unload, or every load and unload would leave it
// behind.
TEST(Unload, LoadUnloadCyclesLeaveTheHeapFlat) {
  const testcase::Bytes image = White3x3();
  auto cycle = [&](int times) {
    for (int i = 0; i < times; ++i) {
      Dll dll;
      std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
      std::intptr_t q = static_cast<std::intptr_t>(image.size());
      dll.path()(&p, &q, 0, 0, 2, 2);
      ASSERT_EQ(q, 12);
    }
  };
  cycle(5);
  const std::size_t before = HeapBytesInUse();
  cycle(100);
  const std::size_t after = HeapBytesInUse();
  EXPECT_LE(after, before + (std::size_t{256} << 10)) << "heap " << before << " -> " << after;
}

// ---------------------------------------------------------------------------
// Out of storage: a child process hands over a map whose search grid no
// process can have (support/oversized_map.h). It replaces the DLL's
// MessageBoxA import with a recorder, so the message text and style come
// back on its output.

struct ChildResult {
  DWORD exitCode = 0;
  std::string output;
};

ChildResult RunChild(const std::string& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string command = "\"" GRIDSEEK_OOM_CHILD_PATH "\" " + args;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    throw std::runtime_error("CreateProcess " + command);
  CloseHandle(writeEnd);
  ChildResult r;
  // Read while the child runs and once more after it ends, without waiting
  // for the pipe's end: a process the child's message box starts (wine's
  // desktop on a fresh prefix) may inherit the pipe and outlive the child.
  const auto drain = [&] {
    char buffer[512];
    DWORD available = 0;
    DWORD got = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
      r.output.append(buffer, got);
  };
  for (int waited = 0; waited < 60000; waited += 20) {
    drain();
    if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
  }
  drain();
  CloseHandle(readEnd);
  GetExitCodeProcess(pi.hProcess, &r.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return r;
}

TEST(OutOfStorage, ModalMessageNamesTheBytesThenExitCodeIsMinusOne) {
  const ChildResult r = RunChild("record");
  EXPECT_EQ(r.exitCode, 0xFFFFFFFFu) << r.output;
  EXPECT_NE(r.output.find(std::to_string(oversized::GridBytes()) + " bytes"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("modal"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("returned"), std::string::npos) << r.output;
}

TEST(OutOfStorage, RealMessageBoxThenExitCodeIsMinusOne) {
  const ChildResult r = RunChild("plain");
  EXPECT_EQ(r.exitCode, 0xFFFFFFFFu) << r.output;
  EXPECT_EQ(r.output.find("returned"), std::string::npos) << r.output;
}

}  // namespace
