#pragma once
// Waits for work that moves a lot of data or crosses many threads: the sanitizer builds run the
// same code several times slower (every allocation records its stack, every access is checked),
// so only they wait longer. The normal build's limits stay what the test says.

#include <chrono>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kSanitizerSlowdown = 4;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

// The wait a test gives in the normal build, stretched in a sanitizer build.
constexpr std::chrono::milliseconds SanitizerScaled(std::chrono::milliseconds wait) { return wait * kSanitizerSlowdown; }
