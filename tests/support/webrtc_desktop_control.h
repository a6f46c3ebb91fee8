#pragma once
// A session component reduced to what the file transfer needs, over a real real-time client:
// packets go out through the session component's own guarded send (desktopcontrol/
// secure_pack_send.h: the same retries, cut and channel handling), and what the peer sends
// (commands, chunk packets, folder listings) reaches the file-transfer dispatcher in arrival
// order on a delivery thread of its own, never on the library's callback thread. For the
// two-process tests and benchmarks until the session component's receiving side routes to the
// engine.

#include "desktopcontrol/secure_pack_send.h"
#include "transport/transfer_session.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class WebrtcDesktopControl final : public ITransferSession {
public:
    enum class Kind : uint8_t { Text, Chunk, FileList };

    WebrtcDesktopControl(TWebRtcClientVcl& Client, QString OwnId) : FClient(Client), FOwnId(std::move(OwnId)) {
        FDelivery = std::jthread([this](std::stop_token stop) { DeliveryLoop(stop); });
    }
    ~WebrtcDesktopControl() override { StopDelivery(); }

    // Takes the client's commands, chunk packets and folder listings (replacing its handlers).
    void ReceiveFromClient() {
        FClient.EditEvents([&](TWebRtcClientEvents& events) {
            events.OnReceiveData = [this](const auto& sender, const QString& text) {
                Received(Kind::Text, sender->GetIdPeer(), text.toUtf8());
            };
            events.OnReceiveDataByte = [this](const auto& sender, const QByteArray& data) {
                Received(Kind::Chunk, sender->GetIdPeer(), data);
            };
            events.OnReceiveFilesToSend = [this](const auto& sender, const QByteArray& data) {
                Received(Kind::FileList, sender->GetIdPeer(), "S" + data);
            };
        });
    }
    // The peer's connection status from a state the client reported, as the session component
    // keeps it (MAX leaves it).
    static void ApplyState(IPeer& peer, TWebrtcState state) {
        static const TPeerConnectionStatus statuses[] = {pcCHECKING,   pcCLOSED, pcCOMPLETED, pcCONNECTING, pcCONNECTED,
                                                         pcDISCONNECTED, pcFAILED, pcNEW};
        if (state != TWebrtcState::MAX)
            peer.UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = statuses[int(state)]; });
    }
    // One message from the peer, from any thread; handled in arrival order.
    void Received(Kind kind, const QString& idPeer, const QByteArray& data) {
        {
            std::lock_guard lock(FLock);
            FInbox.push_back({kind, idPeer, data});
        }
        FWake.notify_all();
    }

    void SetDispatcher(FileTransferDispatcher* dispatcher) { FDispatcher.store(dispatcher); }
    void StopDelivery() {
        FDelivery.request_stop();
        FWake.notify_all();
        if (FDelivery.joinable())
            FDelivery.join();
    }

    QString GetID() override { return FOwnId; }
    std::shared_ptr<IPeer> GetPeer(const QString& idPeer) override {
        TWebRtcClientVcl::TPeerRef peer;
        return FClient.GetPeer(idPeer, peer) ? peer : nullptr;
    }
    bool PeerAcceptJSON(const QString& idPeer) override {
        const std::shared_ptr<IPeer> peer = GetPeer(idPeer);
        return peer && peer->GetAllowJSONFileTransfer();
    }
    int64_t GetDCBufferedAmount(uint64_t datachannel) override { return FClient.GetDCBufferedAmount(datachannel); }
    bool GetDcMaxSendQueueSize(uint64_t datachannel, int64_t& MaxSendQueueSize) override {
        int32_t sent = 0, received = 0;
        int64_t bytesSent = 0, bytesReceived = 0;
        return FClient.GetDcStatistics(datachannel, MaxSendQueueSize, sent, received, bytesSent, bytesReceived);
    }
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt, uint64_t& datachannel,
                              bool CreateDataChannel, const QByteArray& msg_data, int MSTimeOut) override {
        const TSecureSendLink link{[this](const QString& id) { return GetPeer(id); }, [](const QString&, bool) {}};
        return SecureSendPack(link,
                              TSecurePack{.idPeer = idPeer,
                                          .SendType = SendType,
                                          .msg_txt = msg_txt,
                                          .CreateDataChannel = CreateDataChannel,
                                          .msg_data = msg_data,
                                          .MSTimeOut = MSTimeOut},
                              datachannel);
    }

private:
    struct Message {
        Kind kind;
        QString idPeer;
        QByteArray data;
    };

    void DeliveryLoop(std::stop_token stop) {
        std::unique_lock lock(FLock);
        while (!stop.stop_requested()) {
            if (FInbox.empty()) {
                FWake.wait(lock, [&] { return stop.stop_requested() || !FInbox.empty(); });
                continue;
            }
            const Message message = std::move(FInbox.front());
            FInbox.pop_front();
            lock.unlock();
            if (FileTransferDispatcher* dispatcher = FDispatcher.load()) {
                if (message.kind == Kind::Text)
                    dispatcher->HandleText(message.idPeer, QString::fromUtf8(message.data));
                else if (message.kind == Kind::Chunk)
                    dispatcher->HandleChunkPacket(message.idPeer, message.data);
                else
                    dispatcher->HandleFileList(message.idPeer, message.data);
            }
            lock.lock();
        }
    }

    TWebRtcClientVcl& FClient;
    const QString FOwnId;
    std::atomic<FileTransferDispatcher*> FDispatcher{nullptr};
    std::mutex FLock;  // guards FInbox
    std::condition_variable FWake;
    std::deque<Message> FInbox;
    std::jthread FDelivery;
};
