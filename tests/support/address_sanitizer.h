#pragma once
// Whether the tests were built with the address sanitizer, which reserves
// far more address space than a limit on it would leave, and reports an
// allocation it cannot make instead of failing it.

#if defined(__SANITIZE_ADDRESS__)
#define GRIDSEEK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIDSEEK_TEST_ASAN 1
#endif
#endif

namespace testsupport {
#ifdef GRIDSEEK_TEST_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
}  // namespace testsupport
