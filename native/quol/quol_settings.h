#pragma once
// Settings of the library that come from the environment, read once per factory.
//   ZRQUOL_ICE_ADDRESS   gather local candidates on this address only, and accept remote
//                        candidates and relay servers only on it (tests set 127.0.0.1)
//   ZRQUOL_KEEPALIVE_MS  "interval,disconnected,failed": how often the keep-alive goes out and
//                        how long a silent peer takes to be reported disconnected, then failed
//                        (by default 2.5 s, as standard engines do, and 30 s, when consent to
//                        send expires: a stall of a few seconds must not end a session)
//   ZRQUOL_STUN_PACING_MS  pace of libnice's connectivity checks

#include <chrono>
#include <string>

namespace quol {

struct QuolSettings {
    std::string onlyAddress;
    std::chrono::milliseconds keepAliveInterval{500};
    std::chrono::milliseconds disconnectedAfter{2500};
    std::chrono::milliseconds failedAfter{30000};
    unsigned stunPacingMs = 5;

    static QuolSettings fromEnvironment();
    // True when `address` may be used under the address restriction (always without one).
    bool addressAllowed(const std::string& address) const;
};

}  // namespace quol
