#pragma once

#include <cstddef>
#include <cstdint>

namespace gridseek {

// The decimal digits of a number, most significant first, held in the object
// itself: for text built where nothing may be allocated and stdio is not
// there (the WebAssembly module links none).
class DecimalDigits {
 public:
  constexpr explicit DecimalDigits(std::uint64_t value) noexcept {
    do {
      digits_[--first_] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }

  constexpr const char* begin() const noexcept { return digits_ + first_; }
  constexpr const char* end() const noexcept { return digits_ + kCapacity; }
  constexpr std::size_t size() const noexcept { return kCapacity - first_; }

 private:
  static constexpr std::size_t kCapacity = 20;  // 18446744073709551615

  char digits_[kCapacity] = {};
  std::size_t first_ = kCapacity;
};

}  // namespace gridseek
