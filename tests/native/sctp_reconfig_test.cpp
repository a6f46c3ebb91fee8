// The stream-reset parameters counted in SCTP packets as the engines send them, and in packets a
// hostile peer makes up: a count never reads past the packet and never loops.
#include "native/quol/sctp_reconfig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quol;

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes CommonHeader = {0x13, 0x88, 0x13, 0x88, 0, 0, 0, 1, 0, 0, 0, 0};

// A chunk of `type` around `value`, its length field as given (the real one by default), padded.
Bytes chunk(std::uint8_t type, const Bytes& value, int length = -1) {
    const std::size_t real = 4 + value.size();
    const std::size_t written = length < 0 ? real : std::size_t(length);
    Bytes bytes = {type, 0, std::uint8_t(written >> 8), std::uint8_t(written & 0xFF)};
    bytes.insert(bytes.end(), value.begin(), value.end());
    while (bytes.size() % 4)
        bytes.push_back(0);
    return bytes;
}

// A RE-CONFIG parameter of `type` with a body of `body` bytes, its length as given.
Bytes parameter(std::uint16_t type, std::size_t body, int length = -1) {
    const std::size_t written = length < 0 ? 4 + body : std::size_t(length);
    Bytes bytes = {std::uint8_t(type >> 8), std::uint8_t(type & 0xFF), std::uint8_t(written >> 8),
                   std::uint8_t(written & 0xFF)};
    bytes.resize(bytes.size() + body, 0);
    while (bytes.size() % 4)
        bytes.push_back(0);
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes OutgoingRequest = parameter(13, 14);  // sequence numbers, last TSN, one stream of 2 bytes
const Bytes Response = parameter(16, 8);
const Bytes Sack = chunk(3, Bytes(12, 0));

}  // namespace

TEST(SctpReconfig, CountsTheRequestsAndResponsesOfEveryReconfigChunkAndNothingElse) {
    struct Case {
        const char* what;
        Bytes packet;
        unsigned requests;
        unsigned responses;
    };
    const Case cases[] = {
        {"a request, as a channel's close sends it", CommonHeader + chunk(130, OutgoingRequest), 1, 0},
        {"a response bundled behind a SACK", CommonHeader + Sack + chunk(130, Response), 0, 1},
        {"request and response in one chunk", CommonHeader + chunk(130, Response + OutgoingRequest), 1, 1},
        {"two chunks", CommonHeader + chunk(130, OutgoingRequest) + chunk(130, Response + Response), 1, 2},
        {"other parameters are no request", CommonHeader + chunk(130, parameter(14, 8) + parameter(17, 4)), 0, 0},
        {"another chunk with the same bytes", CommonHeader + chunk(0, OutgoingRequest + Response), 0, 0},
        {"the common header alone", CommonHeader, 0, 0},
        {"shorter than the common header", Bytes(11, 0x82), 0, 0},
        {"nothing", Bytes{}, 0, 0},
        // Hostile lengths: each ends the count where it stands.
        {"a chunk length of zero", CommonHeader + chunk(130, OutgoingRequest, 0) + chunk(130, Response), 0, 0},
        {"a chunk running past the end", CommonHeader + chunk(130, OutgoingRequest, 400), 0, 0},
        {"a parameter length of zero", CommonHeader + chunk(130, parameter(13, 4, 0) + Response), 0, 0},
        {"a parameter running past its chunk", CommonHeader + chunk(130, parameter(13, 4, 60)) + chunk(130, Response), 0,
         1},
        {"a chunk cut short in its header", CommonHeader + Bytes{130, 0, 0}, 0, 0},
        {"a request whose padding is missing at the end",
         CommonHeader + Bytes{130, 0, 0, 4 + 18} + parameter(13, 14) , 1, 0},
    };
    for (const Case& c : cases) {
        const SctpReconfigCount count = countSctpReconfig(c.packet.data(), c.packet.size());
        EXPECT_EQ(count.outgoingResetRequests, c.requests) << c.what;
        EXPECT_EQ(count.responses, c.responses) << c.what;
    }
    EXPECT_EQ(countSctpReconfig(nullptr, 64).responses, 0u);
}
