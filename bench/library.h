#pragma once
// The library as a host sees it: loaded with dlopen, its two exports looked up by
// their UTF-8 names and called on a BMP image that lies in the host's memory.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The two exports' names in UTF-8.
inline constexpr char kPathExport[] = "\xE5\xAF\xBB\xE8\xB7\xAF";  // 寻路
inline constexpr char kOreExport[] = "\xE5\xAF\xBB\xE7\x9F\xBF";   // 寻矿

using PathFn = void (*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using OreFn = void (*)(std::intptr_t*, std::intptr_t*, std::int32_t, std::int32_t);

struct Library {
  std::string file;
  void* handle = nullptr;
  PathFn path = nullptr;
  OreFn ore = nullptr;
};

// Throws std::runtime_error when the file does not load or lacks an export.
Library Load(const std::string& file);

// What the two by-reference arguments hold after a call: the result's address and
// byte count.
struct Call {
  std::intptr_t p = 0, q = 0;
};

Call CallPath(const Library& lib, const std::vector<std::uint8_t>& image, int startX, int startY, int goalX,
              int goalY);
Call CallOre(const Library& lib, const std::vector<std::uint8_t>& image, int startX, int startY);

// Milliseconds on the calling thread's CPU clock (user and system time) or on the
// monotonic wall clock.
double NowMs(bool cpu);

double Median(std::vector<double> v);

inline constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace bench
