#pragma once
// Memory one call of the library takes, by both measures the benchmark has.

#include <algorithm>
#include <cstdint>

#include "alloc_counter.h"
#include "library.h"
#include "resident.h"

namespace bench {

// The most that any of the measured calls took: committed memory (growth of the
// resident high-water mark over the resident set before the call; -1 where the
// system does not tell) and counted allocations (malloc and anonymous mmap, which
// count memory that is reserved and never touched as well).
struct CallMemory {
  double residentMiB = -1;
  double allocatedMiB = 0;
};

// Makes the call, folding what it took into `worst`.
template <class F>
Call Measured(F&& call, CallMemory& worst) {
  const std::int64_t resident = ResetResidentPeak();
  const std::int64_t live = ResetPeak();
  const Call c = call();
  const std::int64_t allocated = PeakBytes() - live;
  const std::int64_t high = ResidentPeak();
  worst.allocatedMiB = std::max(worst.allocatedMiB, static_cast<double>(allocated) / kMiB);
  if (resident >= 0 && high >= 0) {
    worst.residentMiB = std::max(worst.residentMiB, static_cast<double>(high - resident) / kMiB);
  }
  return c;
}

}  // namespace bench
