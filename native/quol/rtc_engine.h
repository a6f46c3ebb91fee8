#pragma once
// The library's engine behind the C interface: the same operations with C++ types. Every object
// is named by an opaque handle (handle_table.h); every call validates its handles and fails
// cleanly (0, false, -1) on an unknown or closed one; nothing throws.
//
// Threads: calls may come from any thread, including from inside the library's callbacks. Every
// callback of a peer connection (its observer, its SDP observers, the message observers of its
// channels, its statistics) runs on that peer connection's own dispatch thread, in order, and
// none runs once close() has returned.

#include "native/quol/handle_table.h"
#include "native/quol/ice_server_list.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quol {

// ICE connection states as the program numbers them.
enum IceState : int {
    IceNew = 0,
    IceChecking = 1,
    IceConnected = 2,
    IceCompleted = 3,
    IceFailed = 4,
    IceDisconnected = 5,
    IceClosed = 6,
};

struct PeerObserver {
    std::function<void(int state)> iceStateChanged;
    // The candidate handle is valid only during the call.
    std::function<void(Handle candidate)> iceCandidate;
    // A channel the remote side opened; observe it with observeDataChannel.
    std::function<void(Handle channel)> dataChannelOpened;
    // ICE gathering: 0 new, 1 gathering, 2 complete.
    std::function<void(int state)> gatheringChanged;
    // The remote side's video arrives: a stream handle the program now owns.
    std::function<void(Handle stream)> streamAdded;
};

struct SdpObserver {
    // On success the description handle is valid during the call (and set as local from inside
    // it); on failure it is 0.
    std::function<void(Handle description, bool failed)> created;
    std::function<void(bool succeeded)> set;
};

using MessageObserver = std::function<void(const std::uint8_t* data, std::size_t size)>;

struct StatsItem {
    std::string id;
    std::int64_t timestamp = 0;  // microseconds since the Unix epoch
    std::string type;
    std::string key;
    std::string value;
};

struct StatsObserver {
    std::function<void(const StatsItem& item)> item;
    std::function<void()> complete;
};

struct ChannelStatistics {
    std::uint64_t maxSendQueue = 0;
    std::uint32_t messagesSent = 0;
    std::uint32_t messagesReceived = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

// A channel refuses a message that would take its send queue above this.
constexpr std::uint64_t MaxSendQueue = 16ull * 1024 * 1024;

class RtcEngine {
public:
    static void init();
    static void setDebugLevel(int level);

    // The audio-device module stands in for one until the library carries audio.
    static Handle createAudioModule();
    static void destroyAudioModule(Handle module);

    static Handle createFactory();
    // 0 when destroyed; nonzero for an unknown factory or one whose peer connections are open.
    static int destroyFactory(Handle factory);

    static Handle createIceServers();
    static bool addIceServer(Handle list, const IceServer& server);
    static void destroyIceServers(Handle list);

    static Handle createConstraints();
    static Handle constraintOptions(Handle constraints, bool mandatory);
    static bool addOption(Handle options, const std::string& key, const std::string& value);
    static void destroyConstraints(Handle constraints);

    static Handle createPeerConnection(Handle factory, Handle iceServers, PeerObserver observer);
    static bool createOffer(Handle peer, SdpObserver observer);
    static bool createAnswer(Handle peer, SdpObserver observer);
    // A description the program received: valid until set (or until the library drops it).
    static Handle createDescription(const std::string& type, const std::string& text);
    static bool descriptionParts(Handle description, std::string* type, std::string* text);
    static bool setDescription(Handle peer, Handle description, bool local, SdpObserver observer);
    // The text of the description last set as local or remote.
    static bool peerDescription(Handle peer, bool local, std::string& text);

    static Handle createCandidate(const std::string& mid, int mlineIndex, const std::string& text);
    static bool candidateParts(Handle candidate, std::string* mid, int* mlineIndex, std::string* text);
    static bool addCandidate(Handle peer, Handle candidate);

    static Handle createDataChannel(Handle peer, const std::string& label, MessageObserver observer, bool ordered,
                                    int priority);
    static bool observeDataChannel(Handle channel, MessageObserver observer);
    // Sends fail from now on; what was accepted before is still delivered, then the channel closes.
    static void closeDataChannel(Handle channel);
    static bool send(Handle channel, const std::uint8_t* data, std::size_t size);
    // -1 for an unknown channel.
    static std::int64_t bufferedAmount(Handle channel);
    // DataChannel::waitBufferedBelow of the channel; -1 at once for an unknown channel.
    static std::int64_t waitBufferedBelow(Handle channel, std::int64_t limit, std::chrono::milliseconds maxWait);
    static bool channelStatistics(Handle channel, ChannelStatistics& statistics);

    static bool getStats(Handle peer, StatsObserver observer);
    static void close(Handle peer);
};

}  // namespace quol
