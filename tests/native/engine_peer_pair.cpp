#include "tests/native/engine_peer_pair.h"

#include "native/quol/library_worker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace quol_test {

Bytes patternMessage(std::uint8_t channel, std::size_t size) {
    Bytes message(size);
    if (size == 0)
        return message;
    message[0] = channel;
    std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u + channel;
    for (std::size_t index = 1; index < size; ++index) {
        state = state * 1664525u + 1013904223u;
        message[index] = static_cast<std::uint8_t>(state >> 24);
    }
    return message;
}

bool Recorder::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, timeout, condition);
}

bool Recorder::reached(int state) {
    for (const int seen : states)
        if (seen == state)
            return true;
    return false;
}

void EnginePeerPair::useTestSettings() {
    setenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1", 1);
    if (!std::getenv("ZRQUOL_KEEPALIVE_MS"))
        setenv("ZRQUOL_KEEPALIVE_MS", SanitizerScaledKeepAlive(100, 600, 1200).c_str(), 1);
}

EnginePeerPair::EnginePeerPair(const std::vector<quol::IceServer>& servers, Handle factory)
    : FOwnsFactories(factory == 0) {
    useTestSettings();
    quol::RtcEngine::init();
    quol::RtcEngine::setDebugLevel(2);
    offerer.name = "A";
    answerer.name = "B";
    FServers = quol::RtcEngine::createIceServers();
    for (const auto& server : servers)
        quol::RtcEngine::addIceServer(FServers, server);
    makePeer(offerer, answerer, FServers, factory);
    makePeer(answerer, offerer, FServers, factory);
}

EnginePeerPair::~EnginePeerPair() {
    closeAll();
    quol::RtcEngine::destroyIceServers(FServers);
}

void EnginePeerPair::makePeer(EnginePeer& self, EnginePeer& other, Handle servers, Handle factory) {
    self.factory = factory != 0 ? factory : quol::RtcEngine::createFactory();
    quol::PeerObserver observer;
    Recorder* record = &self.record;
    observer.iceStateChanged = [record](int state) {
        std::lock_guard guard(record->lock);
        record->states.push_back(state);
        record->changed.notify_all();
    };
    observer.iceCandidate = [&self, &other](Handle candidate) {
        std::string mid, text;
        int index = 0;
        if (!quol::RtcEngine::candidateParts(candidate, &mid, &index, &text))
            return;
        {
            std::lock_guard guard(self.record.lock);
            self.record.candidates.push_back(text);
        }
        if (self.candidateFilter && !self.candidateFilter(text))
            return;
        quol::RtcEngine::addCandidate(other.peer, quol::RtcEngine::createCandidate(mid, index, text));
    };
    self.observeMessages = [record](Handle channel) -> quol::MessageObserver {
        return [record, channel](const std::uint8_t* data, std::size_t size) {
            std::function<void(Handle, const Bytes&)> hook;
            Bytes message;
            {
                std::lock_guard guard(record->lock);
                ++record->messageCount;
                record->byteCount += size;
                hook = record->onMessage;
                if (record->keepMessages || hook)
                    message.assign(data, data + size);
                if (record->keepMessages)
                    record->messages.push_back(message);
            }
            record->changed.notify_all();
            if (hook)
                hook(channel, message);
        };
    };
    observer.dataChannelOpened = [record, &self](Handle channel) {
        quol::RtcEngine::observeDataChannel(channel, self.observeMessages(channel));
        std::lock_guard guard(record->lock);
        record->remoteChannels.push_back(channel);
        record->changed.notify_all();
    };
    observer.streamAdded = [record](Handle stream) {
        std::lock_guard guard(record->lock);
        record->streams.push_back(stream);
        record->changed.notify_all();
    };
    self.peer = quol::RtcEngine::createPeerConnection(self.factory, servers, observer);
}

namespace {

// Counts the descriptions `side` failed to set.
std::function<void(bool)> countFailures(EnginePeer& side) {
    return [&side](bool succeeded) {
        if (succeeded)
            return;
        std::lock_guard guard(side.record.lock);
        ++side.record.sdpSetFailures;
        side.record.changed.notify_all();
    };
}

}  // namespace

quol::SdpObserver EnginePeerPair::localSetter(EnginePeer& self, EnginePeer& other, bool isAnswer) {
    quol::SdpObserver observer;
    observer.set = countFailures(self);
    observer.created = [this, &self, &other, isAnswer, observer](Handle description, bool failed) {
        if (failed)
            return;
        quol::RtcEngine::setDescription(self.peer, description, true, observer);
        std::string type, text;
        quol::RtcEngine::descriptionParts(description, &type, &text);
        text = isAnswer ? answerInTransit(text) : offerInTransit(text);
        quol::SdpObserver remote;
        remote.set = countFailures(other);
        quol::RtcEngine::setDescription(other.peer, quol::RtcEngine::createDescription(type, text), false, remote);
        if (!isAnswer)
            quol::RtcEngine::createAnswer(other.peer, localSetter(other, self, true));
    };
    return observer;
}

void EnginePeerPair::start() {
    for (EnginePeer* side : {&offerer, &answerer}) {
        const std::string remoteName = side == &offerer ? answerer.name : offerer.name;
        const int priorities[] = {3, 3, 0};
        const char* prefixes[] = {"DataChannel_", "DataChannelDE_", "DataChannelFB_"};
        for (int index = 0; index < 3; ++index)
            side->ownChannels.push_back(quol::RtcEngine::createDataChannel(
                side->peer, prefixes[index] + remoteName, side->observeMessages(0), true, priorities[index]));
    }
    quol::RtcEngine::createOffer(offerer.peer, localSetter(offerer, answerer, false));
}

bool EnginePeerPair::waitConnected() {
    for (EnginePeer* side : {&offerer, &answerer}) {
        Recorder& record = side->record;
        if (!record.waitFor([&] {
                return (record.reached(quol::IceConnected) || record.reached(quol::IceCompleted)) &&
                       record.remoteChannels.size() >= 3;
            }))
            return false;
    }
    return true;
}

void EnginePeerPair::closeAll() {
    // Both closed before either handle is cleared: until its own close returns, one side's
    // candidate callback still reads the other side's handle.
    for (EnginePeer* side : {&offerer, &answerer})
        quol::RtcEngine::close(side->peer);
    for (EnginePeer* side : {&offerer, &answerer}) {
        side->peer = 0;
        if (side->factory && FOwnsFactories)
            quol::RtcEngine::destroyFactory(side->factory);
        side->factory = 0;
    }
}

}  // namespace quol_test

namespace quol_test {

bool EnginePeerPair::runSession(Handle factory) {
    EnginePeerPair pair({}, factory);
    pair.start();
    if (!pair.waitConnected())
        return false;
    const Bytes message = patternMessage(0, 70000);
    for (EnginePeer* side : {&pair.offerer, &pair.answerer})
        for (const Handle channel : side->ownChannels)
            if (!quol::RtcEngine::send(channel, message.data(), message.size()))
                return false;
    for (EnginePeer* side : {&pair.offerer, &pair.answerer})
        if (!side->record.waitFor([&] { return side->record.messages.size() >= 3; }))
            return false;
    pair.closeAll();
    // Teardown runs on the library's own thread.
    quol::LibraryWorker::instance().drain();
    return true;
}

}  // namespace quol_test

namespace quol_test {

std::vector<quol::StatsItem> EnginePeerPair::collectStats(Handle peer) {
    struct Collected {
        std::mutex lock;
        std::condition_variable done;
        bool complete = false;
        std::vector<quol::StatsItem> items;
    };
    // Shared with the observer: a late delivery after a timeout finds it still alive.
    auto collected = std::make_shared<Collected>();
    quol::StatsObserver observer;
    observer.item = [collected](const quol::StatsItem& item) {
        std::lock_guard guard(collected->lock);
        collected->items.push_back(item);
    };
    observer.complete = [collected] {
        std::lock_guard guard(collected->lock);
        collected->complete = true;
        collected->done.notify_all();
    };
    if (!quol::RtcEngine::getStats(peer, observer))
        return {};
    std::unique_lock guard(collected->lock);
    if (!collected->done.wait_for(guard, std::chrono::seconds(10), [&] { return collected->complete; }))
        return {};
    return collected->items;
}

EnginePeerPair::Route EnginePeerPair::selectedRoute(const std::vector<quol::StatsItem>& items) {
    QJsonArray stats;
    for (const auto& item : items)
        if (item.type == "report" && item.key == "report")
            stats = QJsonDocument::fromJson(QByteArray::fromStdString(item.value)).object().value("stats").toArray();
    const auto member = [&](const QString& id, const QString& name) {
        for (const auto& entry : stats) {
            const QJsonObject object = entry.toObject();
            if ((id.isEmpty() || object.value("id").toString() == id) && object.value("memberName").toString() == name)
                return object.value("value").toString();
        }
        return QString();
    };
    const QString pair = member({}, "selectedCandidatePairId");
    const QString remote = pair.isEmpty() ? QString() : member(pair, "remoteCandidateId");
    if (remote.isEmpty())
        return {};
    return {member(remote, "candidateType").toStdString(), member(remote, "ip").toStdString()};
}

}  // namespace quol_test
