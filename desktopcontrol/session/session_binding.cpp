#include "desktopcontrol/session/session_binding.h"

#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"

std::shared_ptr<TWebRtcClientVcl> SessionBinding::Client() const {
    std::lock_guard lock(FLock);
    return FClient.lock();
}

std::shared_ptr<IPeer> SessionBinding::Peer(const QString& id) const {
    std::shared_ptr<IPeer> peer;
    try {
        if (const auto client = Client(); !client || !client->GetPeer(id, peer))
            peer = nullptr;
    } catch (...) {
        FLog.Write(QStringLiteral("[GetPeer] EX ") + CurrentExceptionText(), true);
        peer = nullptr;
    }
    return peer;
}

bool SessionBinding::PeerAcceptsJSON(const QString& id) const {
    const std::shared_ptr<IPeer> peer = Peer(id);
    return peer && peer->GetAllowJSONFileTransfer();
}

void SessionBinding::BindClient(const std::shared_ptr<TWebRtcClientVcl>& Value,
                                const std::function<void(TWebRtcClientVcl& Previous)>& Unhook,
                                const std::function<void(TWebRtcClientVcl& Client, uint64_t Binding)>& Hook) {
    std::lock_guard lock(FLock);
    if (const std::shared_ptr<TWebRtcClientVcl> previous = FClient.lock(); previous && previous != Value)
        Unhook(*previous);
    static std::atomic<uint64_t> lastBinding{0};
    const uint64_t binding = Value ? ++lastBinding : 0;
    FBinding.store(binding);
    FClient = Value;
    if (Value)
        Hook(*Value, binding);
}

std::shared_ptr<TZRTCFileTransfer> SessionBinding::Engine() const {
    std::lock_guard lock(FLock);
    return FEngine.lock();
}

void SessionBinding::SetEngine(const std::shared_ptr<TZRTCFileTransfer>& Value) {
    std::lock_guard lock(FLock);
    FEngine = Value;
}

std::shared_ptr<IFileTransfer> SessionBinding::EngineCalls() const {
    std::lock_guard lock(FLock);
    if (std::shared_ptr<IFileTransfer> calls = FEngineCalls.lock())
        return calls;
    return FEngine.lock();
}

void SessionBinding::UseEngineCalls(const std::shared_ptr<IFileTransfer>& Calls) {
    std::lock_guard lock(FLock);
    FEngineCalls = Calls;
}

std::pair<std::shared_ptr<TWebRtcClientVcl>, std::shared_ptr<TZRTCFileTransfer>> SessionBinding::Release() {
    FBinding.store(0);
    std::lock_guard lock(FLock);
    std::pair released{FClient.lock(), FEngine.lock()};
    FClient.reset();
    FEngine.reset();
    return released;
}

TSecureSendLink SessionBinding::SendLink() const {
    return TSecureSendLink{[this](const QString& idPeer) { return Peer(idPeer); },
                           [this](const QString& Line, bool Error) { FLog.Write(Line, Error); }};
}

bool SessionBinding::SendSecured(const QString& idPeer, const QString& Text) const {
    uint64_t channel = 0;
    return SecureSendPack(SendLink(), TSecurePack{.idPeer = idPeer, .SendType = PkT_TXT, .msg_txt = Text}, channel);
}

bool SessionBinding::SendText(const char* Operation, const QString& idPeer, const QString& Text, bool ErrorLine) const {
    if (Text.isEmpty())
        return false;
    try {
        return SendSecured(idPeer, Text);
    } catch (...) {
        FLog.Write(QStringLiteral("[%1] EX ").arg(QLatin1String(Operation)) + CurrentExceptionText(), ErrorLine);
        return false;
    }
}

int64_t SessionBinding::BufferedAmount(uint64_t DataChannel) const {
    int64_t amount = -2;
    FLog.Guarded("GetDCBufferedAmount", [&] {
        if (const auto client = Client())
            amount = client->GetDCBufferedAmount(DataChannel);
    });
    return amount;
}

int64_t SessionBinding::WaitBufferedBelow(uint64_t DataChannel, int64_t Limit, std::chrono::milliseconds MaxWait) const {
    int64_t amount = -2;
    FLog.Guarded("WaitDCBufferedBelow", [&] {
        if (const auto client = Client())
            amount = client->WaitDCBufferedBelow(DataChannel, Limit, MaxWait);
    });
    return amount;
}

bool SessionBinding::MaxSendQueueSize(uint64_t DataChannel, int64_t& Size) const {
    bool read = false;
    FLog.Guarded("GetDcMaxSendQueueSize", [&] {
        int32_t sent = 0, received = 0;
        int64_t bytesSent = 0, bytesReceived = 0;
        if (const auto client = Client())
            read = client->GetDcStatistics(DataChannel, Size, sent, received, bytesSent, bytesReceived);
    });
    return read;
}
