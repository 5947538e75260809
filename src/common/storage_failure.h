#pragma once

#include <cstdint>

#include "common/out_of_memory.h"

namespace gridseek {

// What running out of storage does to a search. The exports end the process
// (OutOfMemory); the search library notes it in a flag of the query's and
// answers with a status once the query is over. A reported failure leaves
// the storage as it was, so the search goes on with less than it needs and
// ends all the same; its answer is then thrown away.
class StorageFailure {
 public:
  constexpr StorageFailure() noexcept = default;                        // fatal
  explicit constexpr StorageFailure(bool* flag) noexcept : flag_(flag) {}  // reported in *flag

  // Whether a failure is reported rather than fatal.
  bool reported() const noexcept { return flag_ != nullptr; }

  // `bytes` could not be had. Returns only when failures are reported.
  void Report(std::uint64_t bytes) const noexcept {
    if (flag_ == nullptr) OutOfMemory(bytes);
    *flag_ = true;
  }

 private:
  bool* flag_ = nullptr;
};

}  // namespace gridseek
