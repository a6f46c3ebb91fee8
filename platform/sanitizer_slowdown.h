#pragma once
// How many times slower a sanitizer build runs the same code: every allocation records its stack,
// every memory access is checked. Such builds exist only to be tested; a wait of the program that
// bounds how long a peer may take (not how long a user waits) is stretched by this factor there,
// so that a slow build is not mistaken for a silent peer. The normal build's factor is 1.

#if defined(__SANITIZE_THREAD__)
inline constexpr int kSanitizerSlowdown = 10;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 4;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif
