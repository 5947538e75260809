/*
 * Both readings go through StatusField, which scans /proc/self/status line by line and gives -1
 * when the file or the field is missing; ResetResidentPeak trims malloc's free pages and resets
 * the mark before it reads VmRSS.
 */
#include "resident.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

// The value of one "Name:   1234 kB" line of /proc/self/status, in bytes.
std::int64_t StatusField(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  std::int64_t bytes = -1;
  const std::size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    // The colon check skips fields whose names only begin with the one asked for.
    if (std::strncmp(line, name, n) != 0 || line[n] != ':') continue;
    long long kib = 0;
    if (std::sscanf(line + n + 1, "%lld", &kib) == 1) bytes = static_cast<std::int64_t>(kib) * 1024;
    break;
  }
  std::fclose(f);
  return bytes;
}

}  // namespace

std::int64_t ResetResidentPeak() {
  malloc_trim(0);
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return -1;
  const bool written = std::fputs("5", f) >= 0;
  if (std::fclose(f) != 0 || !written) return -1;
  return StatusField("VmRSS");
}

std::int64_t ResidentPeak() { return StatusField("VmHWM"); }

}  // namespace bench
