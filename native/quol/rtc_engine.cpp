#include "native/quol/rtc_engine.h"

#include "native/quol/peer_connection.h"
#include "native/quol/quol_log.h"
#include "native/quol/rtc_factory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace quol {
namespace {

// Every session starts and ends some fifty threads (GStreamer's streaming threads, ICE, the
// dispatch threads), and the allocator gives each new thread an arena of its own, up to eight per
// core. Memory freed in one of them stays with it, so over hundreds of sessions every arena grows
// to the peak some thread once had there: a host's resident memory crept by 23 KiB a session over
// 1,000 sessions while the memory in use stayed flat, and with four arenas it stays flat. The
// limit holds only for arenas not made yet, so it is set at the library's start; a limit the
// user gave the process is left as it is.
void LimitAllocatorArenas() {
    constexpr int kArenas = 4;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max")))
        return;
    mallopt(M_ARENA_MAX, kArenas);
}

struct Constraints {
    std::mutex lock;  // guards everything below
    std::map<std::string, std::string> mandatory;
    std::map<std::string, std::string> optional;
    Handle mandatoryHandle = 0;
    Handle optionalHandle = 0;
};

struct OptionSet {
    std::weak_ptr<Constraints> owner;
    bool mandatory = false;
};

HandleTable& table() { return HandleTable::instance(); }

template <typename T>
std::shared_ptr<T> find(Handle handle, HandleKind kind) {
    return table().find<T>(handle, kind);
}

std::shared_ptr<PeerConnection> peerOf(Handle handle) { return find<PeerConnection>(handle, HandleKind::PeerConnection); }

std::shared_ptr<DataChannel> channelOf(Handle handle) { return find<DataChannel>(handle, HandleKind::DataChannel); }

}  // namespace

// GStreamer's start, its plugins and the certificate come on the warm-up's own thread: the program
// calls this at its start and goes on; a factory made before the warm-up ended waits for it. The
// allocator's arenas are limited first, before the warm-up's thread and the sessions' threads.
void RtcEngine::init() {
    LimitAllocatorArenas();
    RtcFactory::startWarmUp();
}

void RtcEngine::setDebugLevel(int level) { QuolLog::setLevel(level); }

Handle RtcEngine::createAudioModule() {
    struct AudioModule {};
    return table().add(HandleKind::AudioModule, std::make_shared<AudioModule>());
}

void RtcEngine::destroyAudioModule(Handle module) { table().take<void>(module, HandleKind::AudioModule); }

Handle RtcEngine::createFactory() {
    auto factory = RtcFactory::create();
    return factory ? table().add(HandleKind::Factory, factory) : 0;
}

int RtcEngine::destroyFactory(Handle factory) {
    const auto found = find<RtcFactory>(factory, HandleKind::Factory);
    if (!found)
        return -1;
    if (found->livePeers() > 0) {
        logWarning("[RtcEngine.destroyFactory] " + std::to_string(found->livePeers()) +
                   " peer connection(s) still open: the factory stays");
        return 1;
    }
    table().take<RtcFactory>(factory, HandleKind::Factory);
    return 0;
}

Handle RtcEngine::createIceServers() { return table().add(HandleKind::IceServers, std::make_shared<IceServerList>()); }

bool RtcEngine::addIceServer(Handle list, const IceServer& server) {
    const auto servers = find<IceServerList>(list, HandleKind::IceServers);
    if (!servers)
        return false;
    servers->add(server);
    return true;
}

void RtcEngine::destroyIceServers(Handle list) { table().take<IceServerList>(list, HandleKind::IceServers); }

Handle RtcEngine::createConstraints() { return table().add(HandleKind::Constraints, std::make_shared<Constraints>()); }

Handle RtcEngine::constraintOptions(Handle constraints, bool mandatory) {
    const auto owner = find<Constraints>(constraints, HandleKind::Constraints);
    if (!owner)
        return 0;
    std::lock_guard guard(owner->lock);
    Handle& handle = mandatory ? owner->mandatoryHandle : owner->optionalHandle;
    if (handle == 0)
        handle = table().add(HandleKind::Options, std::make_shared<OptionSet>(OptionSet{owner, mandatory}));
    return handle;
}

bool RtcEngine::addOption(Handle options, const std::string& key, const std::string& value) {
    const auto set = find<OptionSet>(options, HandleKind::Options);
    const auto owner = set ? set->owner.lock() : nullptr;
    if (!owner)
        return false;
    std::lock_guard guard(owner->lock);
    (set->mandatory ? owner->mandatory : owner->optional)[key] = value;
    return true;
}

void RtcEngine::destroyConstraints(Handle constraints) {
    const auto owner = table().take<Constraints>(constraints, HandleKind::Constraints);
    if (!owner)
        return;
    std::lock_guard guard(owner->lock);
    table().take<OptionSet>(owner->mandatoryHandle, HandleKind::Options);
    table().take<OptionSet>(owner->optionalHandle, HandleKind::Options);
}

Handle RtcEngine::createPeerConnection(Handle factory, Handle iceServers, PeerObserver observer) {
    const auto madeBy = find<RtcFactory>(factory, HandleKind::Factory);
    if (!madeBy) {
        logWarning("[RtcEngine.createPeerConnection] unknown factory");
        return 0;
    }
    std::vector<IceServer> servers;
    if (iceServers != 0) {
        const auto list = find<IceServerList>(iceServers, HandleKind::IceServers);
        if (!list) {
            logWarning("[RtcEngine.createPeerConnection] unknown relay server list");
            return 0;
        }
        servers = list->servers();
    }
    auto peer = PeerConnection::create(madeBy, servers, std::move(observer));
    return peer ? table().add(HandleKind::PeerConnection, peer) : 0;
}

bool RtcEngine::createOffer(Handle peer, SdpObserver observer) {
    const auto connection = peerOf(peer);
    if (!connection)
        return false;
    connection->createDescription(true, std::move(observer));
    return true;
}

bool RtcEngine::createAnswer(Handle peer, SdpObserver observer) {
    const auto connection = peerOf(peer);
    if (!connection)
        return false;
    connection->createDescription(false, std::move(observer));
    return true;
}

Handle RtcEngine::createDescription(const std::string& type, const std::string& text) {
    if (type != "offer" && type != "answer") {
        logWarning("[RtcEngine.createDescription] unknown description type \"" + type + "\"");
        return 0;
    }
    return table().add(HandleKind::SessionDescription, std::make_shared<SessionDescription>(SessionDescription{type, text, true}));
}

bool RtcEngine::descriptionParts(Handle description, std::string* type, std::string* text) {
    const auto found = find<SessionDescription>(description, HandleKind::SessionDescription);
    if (!found)
        return false;
    if (type)
        *type = found->type;
    if (text)
        *text = found->text;
    return true;
}

bool RtcEngine::setDescription(Handle peer, Handle description, bool local, SdpObserver observer) {
    const auto connection = peerOf(peer);
    const auto found = find<SessionDescription>(description, HandleKind::SessionDescription);
    if (!connection || !found)
        return false;
    // A description the program made is used once; the library's own live as long as their
    // callback.
    if (found->madeByProgram)
        table().take<SessionDescription>(description, HandleKind::SessionDescription);
    return connection->setDescription(*found, local, std::move(observer));
}

bool RtcEngine::peerDescription(Handle peer, bool local, std::string& text) {
    const auto connection = peerOf(peer);
    if (!connection)
        return false;
    text = connection->descriptionText(local);
    return !text.empty();
}

Handle RtcEngine::createCandidate(const std::string& mid, int mlineIndex, const std::string& text) {
    return table().add(HandleKind::IceCandidate, std::make_shared<IceCandidate>(IceCandidate{mid, mlineIndex, text, true}));
}

bool RtcEngine::candidateParts(Handle candidate, std::string* mid, int* mlineIndex, std::string* text) {
    const auto found = find<IceCandidate>(candidate, HandleKind::IceCandidate);
    if (!found)
        return false;
    if (mid)
        *mid = found->mid;
    if (mlineIndex)
        *mlineIndex = found->mlineIndex;
    if (text)
        *text = found->text;
    return true;
}

bool RtcEngine::addCandidate(Handle peer, Handle candidate) {
    const auto connection = peerOf(peer);
    const auto found = find<IceCandidate>(candidate, HandleKind::IceCandidate);
    if (!connection || !found)
        return false;
    if (found->madeByProgram)
        table().take<IceCandidate>(candidate, HandleKind::IceCandidate);
    return connection->addCandidate(*found);
}

Handle RtcEngine::createDataChannel(Handle peer, const std::string& label, MessageObserver observer, bool ordered,
                                    int priority) {
    const auto connection = peerOf(peer);
    if (!connection)
        return 0;
    auto channel = connection->createDataChannel(label, std::move(observer), ordered, priority);
    if (!channel)
        return 0;
    const Handle handle = table().add(HandleKind::DataChannel, channel);
    channel->setHandle(handle);
    return handle;
}

bool RtcEngine::observeDataChannel(Handle channel, MessageObserver observer) {
    const auto found = channelOf(channel);
    if (!found)
        return false;
    found->observe(std::move(observer));
    return true;
}

void RtcEngine::closeDataChannel(Handle channel) {
    if (const auto found = table().take<DataChannel>(channel, HandleKind::DataChannel))
        found->close();
}

bool RtcEngine::send(Handle channel, const std::uint8_t* data, std::size_t size) {
    const auto found = channelOf(channel);
    return found && found->send(data, size);
}

std::int64_t RtcEngine::bufferedAmount(Handle channel) {
    const auto found = channelOf(channel);
    return found ? found->bufferedAmount() : -1;
}

std::int64_t RtcEngine::waitBufferedBelow(Handle channel, std::int64_t limit, std::chrono::milliseconds maxWait) {
    const auto found = channelOf(channel);
    return found ? found->waitBufferedBelow(limit, maxWait) : -1;
}

bool RtcEngine::channelStatistics(Handle channel, ChannelStatistics& statistics) {
    const auto found = channelOf(channel);
    if (!found)
        return false;
    statistics = found->statistics();
    return true;
}

bool RtcEngine::getStats(Handle peer, StatsObserver observer) {
    const auto connection = peerOf(peer);
    if (!connection)
        return false;
    connection->getStats(std::move(observer));
    return true;
}

void RtcEngine::close(Handle peer) {
    const auto connection = table().take<PeerConnection>(peer, HandleKind::PeerConnection);
    if (!connection)
        return;
    for (const Handle channel : connection->close())
        table().take<DataChannel>(channel, HandleKind::DataChannel);
}

}  // namespace quol
