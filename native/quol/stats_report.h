#pragma once
// Turns webrtcbin's statistics into the flat items the program receives: one item per field of
// every statistics entry, with its id, time stamp and type.

#include "native/quol/rtc_engine.h"

#include <gst/gst.h>

#include <string>
#include <vector>

namespace quol {

// A relay server as the program gave it, with the address libnice was handed.
struct RelayServerFacts {
    std::string address;   // resolved
    std::string url;       // "turn:host:port?transport=udp", as given
    std::string protocol;  // to the relay: "udp", "tcp" or "tls"
};

class StatsReport {
public:
    // Members carry the standard (W3C) names, webrtcbin's "local-candidate-id" becoming
    // "localCandidateId"; a candidate's address is its "ip" as well. webrtcbin 1.22 writes the
    // local and remote candidate entries with their types swapped, so an entry named by a
    // candidate pair as its local candidate is typed "local-candidate" and one named as its
    // remote candidate "remote-candidate", whatever webrtcbin wrote.
    // webrtcbin 1.22 writes "none" as the relay protocol of every candidate and only the relay's
    // address as the url of a relay candidate: a local relay candidate gets both from the relay
    // server it came from (`relays`), and a relay protocol nobody knows is left out.
    static std::vector<StatsItem> items(const GstStructure* reply, const std::vector<RelayServerFacts>& relays = {});
    // The standard name of one of webrtcbin's ("messages-sent" -> "messagesSent").
    static std::string memberName(const std::string& webrtcbinName);
    // Completes a set of items for the program: the transport names its selected pair
    // (selectedCandidatePairId, from the one pair reported when webrtcbin names none), and one
    // more item, type and key "report", holds the whole set as JSON:
    // {"stats":[{"id":...,"memberName":...,"value":...},...]}.
    static void complete(std::vector<StatsItem>& items);
};

}  // namespace quol
