#pragma once
// Two session components joined back to back in one process, for tests of the file transfer with
// two real engines: what one side sends reaches the other side's file-transfer dispatcher as the
// same encoded text or packet, in order, on a delivery thread of the receiving side (as a real
// client delivers on a library thread). The link can drop, alter or hold back messages and be
// cut, so tests can play a lost chunk, a broken connection or a stalled sender.

#include "tests/support/fake_peer.h"
#include "transport/transfer_session.h"
#include "transport/file_transfer_dispatcher.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class LoopbackDesktopControl final : public ITransferSession {
public:
    struct Message {
        TPackType kind = PkT_TXT;
        QString text;
        QByteArray data;
    };
    // Sees every message this side sends before it leaves; false drops it. It may change it.
    using Filter = std::function<bool(Message&)>;

    LoopbackDesktopControl(QString ownId, std::shared_ptr<FakePeer> remote)
        : FOwnId(std::move(ownId)), FRemote(std::move(remote)) {
        FRemote->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        FDelivery = std::jthread([this](std::stop_token stop) { DeliveryLoop(stop); });
    }
    ~LoopbackDesktopControl() override { StopDelivery(); }

    void Connect(LoopbackDesktopControl* other) { FOther = other; }
    void SetDispatcher(FileTransferDispatcher* dispatcher) { FDispatcher.store(dispatcher); }
    void SetFilter(Filter filter) {
        std::lock_guard lock(FLock);
        FFilter = std::move(filter);
    }
    // Clears the filter when it goes out of scope. A filter that captures a test's locals is set
    // through this, after those locals: it is gone before they are, even when an assertion leaves
    // the test early, while the engines and their threads live on until the fixture ends.
    class FilterScope {
    public:
        explicit FilterScope(LoopbackDesktopControl& link) : FLink(link) {}
        ~FilterScope() { FLink.SetFilter(nullptr); }
        FilterScope(const FilterScope&) = delete;
        FilterScope& operator=(const FilterScope&) = delete;

    private:
        LoopbackDesktopControl& FLink;
    };
    [[nodiscard]] std::unique_ptr<FilterScope> UseFilter(Filter filter) {
        SetFilter(std::move(filter));
        return std::make_unique<FilterScope>(*this);
    }
    // A cut link fails every send at once, as a closed connection does.
    void SetConnected(bool connected) {
        FRemote->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = connected ? pcCONNECTED : pcDISCONNECTED; });
    }
    // The session component drops its peer, as when the other side leaves mid-transfer: the peer
    // is no longer found and every send to it fails.
    void RemovePeer() { FPeerRemoved.store(true); }
    // Waits until everything sent to this side was handled.
    void Drain() {
        std::unique_lock lock(FLock);
        FIdle.wait(lock, [this] { return FInbox.empty() && !FBusy; });
    }
    void StopDelivery() {
        FDelivery.request_stop();
        FWake.notify_all();
        if (FDelivery.joinable())
            FDelivery.join();
    }
    const std::shared_ptr<FakePeer>& Remote() const { return FRemote; }
    int64_t ChunkBytesWaiting() const { return FChunkBytes.load(); }

    QString GetID() override { return FOwnId; }
    std::shared_ptr<IPeer> GetPeer(const QString& idPeer) override {
        return idPeer == FRemote->GetIdPeer() && !FPeerRemoved.load() ? FRemote : nullptr;
    }
    bool PeerAcceptJSON(const QString& idPeer) override {
        return idPeer == FRemote->GetIdPeer() && FRemote->GetAllowJSONFileTransfer();
    }
    int64_t GetDCBufferedAmount(uint64_t) override { return FOther ? FOther->FChunkBytes.load() : 0; }
    // Woken when the other side takes a chunk, as the library wakes a sender when its queue drains.
    int64_t WaitDCBufferedBelow(uint64_t, int64_t limit, std::chrono::milliseconds maxWait) override {
        return FOther ? FOther->WaitChunkBytesBelow(limit, maxWait) : 0;
    }
    bool GetDcMaxSendQueueSize(uint64_t, int64_t& MaxSendQueueSize) override {
        MaxSendQueueSize = 16 * 1024 * 1024;
        return true;
    }
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt, uint64_t& datachannel,
                              bool CreateDataChannel, const QByteArray& msg_data, int) override {
        if (idPeer != FRemote->GetIdPeer() || !FOther || FPeerRemoved.load())
            return false;
        const TPeerConnectionStatus status = FRemote->GetConnectionStatus();
        if (status != pcCONNECTED && status != pcCOMPLETED)
            return false;
        if (SendType == PkT_FileChunk && CreateDataChannel) {
            QString label;
            datachannel = FRemote->CreateDataChannelOrdered(label, DPC_kLow);
        }
        Message message{SendType, msg_txt, msg_data};
        {
            std::lock_guard lock(FLock);
            if (FFilter && !FFilter(message))
                return true;  // lost on the way: the sender cannot tell
        }
        FOther->Deliver(std::move(message));
        return true;
    }

private:
    int64_t WaitChunkBytesBelow(int64_t limit, std::chrono::milliseconds maxWait) {
        std::unique_lock lock(FLock);
        FChunkTaken.wait_for(lock, maxWait, [&] { return FChunkBytes.load() < limit; });
        return FChunkBytes.load();
    }

    void Deliver(Message message) {
        {
            std::lock_guard lock(FLock);
            if (message.kind == PkT_FileChunk)
                FChunkBytes.fetch_add(message.data.size());
            FInbox.push_back(std::move(message));
        }
        FWake.notify_all();
    }

    void DeliveryLoop(std::stop_token stop) {
        std::unique_lock lock(FLock);
        while (!stop.stop_requested()) {
            if (FInbox.empty()) {
                FIdle.notify_all();
                FWake.wait(lock, [&] { return stop.stop_requested() || !FInbox.empty(); });
                continue;
            }
            Message message = std::move(FInbox.front());
            FInbox.pop_front();
            if (message.kind == PkT_FileChunk) {
                FChunkBytes.fetch_sub(message.data.size());
                FChunkTaken.notify_all();
            }
            FBusy = true;
            lock.unlock();
            Handle(message);
            lock.lock();
            FBusy = false;
        }
        FIdle.notify_all();
    }

    void Handle(const Message& message) {
        FileTransferDispatcher* dispatcher = FDispatcher.load();
        const QString from = FRemote->GetIdPeer();
        if (!dispatcher)
            return;
        if (message.kind == PkT_TXT)
            dispatcher->HandleText(from, message.text);
        else if (message.kind == PkT_FileChunk)
            dispatcher->HandleChunkPacket(from, message.data);
        else if (message.kind == PkT_FileList)
            dispatcher->HandleFileList(from, message.data.mid(1));
    }

    const QString FOwnId;
    const std::shared_ptr<FakePeer> FRemote;  // how this side sees the other
    LoopbackDesktopControl* FOther = nullptr;
    std::atomic<FileTransferDispatcher*> FDispatcher{nullptr};
    std::mutex FLock;  // guards FInbox, FBusy and FFilter
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::condition_variable FChunkTaken;  // FChunkBytes went down
    std::deque<Message> FInbox;
    bool FBusy = false;
    Filter FFilter;
    std::atomic<int64_t> FChunkBytes{0};
    std::atomic<bool> FPeerRemoved{false};
    std::jthread FDelivery;
};
