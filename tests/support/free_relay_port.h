#pragma once

#include <cstdint>

// A port on 127.0.0.1 free at this moment for UDP and for TCP alike. A TURN relay binds both: one
// whose TCP bind fails keeps retrying it and never answers on UDP either, so a port checked for
// UDP alone leaves a relay dead whenever another test holds a TCP connection on that number.
// Returns 0 when none was found.
std::uint16_t FreeRelayPort();
