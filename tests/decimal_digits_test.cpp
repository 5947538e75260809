// The decimal digits the map report and the out-of-memory message write,
// against std::to_string: every length from 1 to 20 digits at its edges, and
// random values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/decimal_digits.h"
#include "support/random_maps.h"

namespace {

std::string Written(std::uint64_t value) {
  const gridseek::DecimalDigits digits(value);
  const std::string text(digits.begin(), digits.end());
  EXPECT_EQ(text.size(), digits.size());
  return text;
}

TEST(DecimalDigits, MatchesToStringAtEveryPowerOfTenAndBeside) {
  std::uint64_t power = 1;
  for (int exponent = 0; exponent <= 19; ++exponent, power *= 10) {
    for (const std::uint64_t value : {power - 1, power, power + 1}) {
      EXPECT_EQ(Written(value), std::to_string(value));
    }
  }
  EXPECT_EQ(Written(UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(Written(UINT64_MAX - 1), "18446744073709551614");
}

TEST(DecimalDigits, MatchesToStringOnRandomValues) {
  testrandom::Rng rng(0xD1617);
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t value = rng.Next() >> rng.Below(64);
    ASSERT_EQ(Written(value), std::to_string(value));
  }
}

}  // namespace
