#pragma once
// Waits for work that moves a lot of data or crosses many threads: the sanitizer builds run the
// same code several times slower (every allocation records its stack, every access is checked),
// so only they wait longer. The normal build's limits stay what the test says.

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/sanitizer_slowdown.h"

// The wait a test gives in the normal build, stretched in a sanitizer build.
constexpr std::chrono::milliseconds SanitizerScaled(std::chrono::milliseconds wait) { return wait * kSanitizerSlowdown; }

// The size of a message that only has to span many pieces (its size is not what a test checks):
// as given in the normal build, an eighth of it in a sanitizer build, where SCTP moves MiB-sized
// messages 30 to 40 times slower than the normal build does.
constexpr std::size_t SanitizerShrunk(std::size_t size) { return kSanitizerSlowdown > 1 ? size / 8 : size; }

// The library's keep-alive timings for a test (ZRQUOL_KEEPALIVE_MS: ping interval, silence
// reported disconnected, silence reported failed, in ms), stretched alike: a sanitizer build's
// peer that is merely slow must not look like one that vanished.
inline std::string SanitizerScaledKeepAlive(int intervalMs, int disconnectedMs, int failedMs) {
    return std::to_string(intervalMs * kSanitizerSlowdown) + "," + std::to_string(disconnectedMs * kSanitizerSlowdown) + "," +
           std::to_string(failedMs * kSanitizerSlowdown);
}
