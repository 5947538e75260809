#pragma once
// Committed memory of the process, as the kernel counts it: the resident set
// (VmRSS) and its high-water mark (VmHWM) from /proc/self/status. Writing 5 to
// /proc/self/clear_refs sets the mark back to the present resident set, so the
// mark's growth across a call is the most memory the call held committed at once,
// whether or not it came from malloc. Memory that is reserved but never touched
// does not count.

#include <cstdint>

namespace bench {

// Returns free heap pages to the system (so that memory an earlier call left in
// malloc's free lists cannot hide what the next one commits), sets the high-water
// mark to the present resident set and returns that, in bytes; -1 where the
// system offers neither.
std::int64_t ResetResidentPeak();

// The high-water mark in bytes; -1 where the system does not offer it.
std::int64_t ResidentPeak();

}  // namespace bench
