#include "desktopcontrol/secure_pack_send.h"

#include "desktopcontrol/pack_sender.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/peer_interface.h"

namespace {

constexpr std::chrono::milliseconds kRetryInterval{kSecureSendRetryMs};

// Tries Attempt at once, then after each failure every 50 ms while no more than MSTimeOut
// milliseconds have passed; Attempt answers whether to go on (Retry), or that it is done.
enum class TAttempt : uint8_t { Sent, Retry, GiveUp };

template <class Attempt>
bool RetryUntilTimeOut(int MSTimeOut, Attempt&& attempt) {
    const IClock::TimePoint started = Clock::now();
    for (;;) {
        switch (attempt()) {
        case TAttempt::Sent: return true;
        case TAttempt::GiveUp: return false;
        case TAttempt::Retry: break;
        }
        if (Clock::now() - started > std::chrono::milliseconds(MSTimeOut))
            return false;
        Clock::sleepFor(kRetryInterval);
    }
}

}  // namespace

bool SecureSendPack(const TSecureSendLink& Link, const TSecurePack& Pack, uint64_t& datachannel) {
    if (size_t(Pack.SendType) > size_t(PkT_FileListOO))
        return false;
    // A new channel is not open yet when it is made: opened on every attempt, each attempt found
    // a channel still opening and the chunk never went, while the channels piled up on both peers.
    // It is opened once and the chunk retried on it.
    bool channelOpened = !(Pack.CreateDataChannel && Pack.SendType == PkT_FileChunk);
    return RetryUntilTimeOut(Pack.MSTimeOut, [&] {
        const std::shared_ptr<IPeer> peer = Link.FindPeer(Pack.idPeer);
        if (!peer)
            return TAttempt::GiveUp;
        try {
            if (PeerConnectionGone(peer->GetConnectionStatus()))
                return TAttempt::GiveUp;
            if (!channelOpened) {
                QString label;
                datachannel = peer->CreateDataChannelOrdered(label, DPC_kLow);
                channelOpened = true;
                Link.Log(QStringLiteral("[SecureSendPackToPeer]: dataChannel created ") + label, false);
            }
            return SendPackOnce(*peer, Pack.SendType, Pack.msg_txt, datachannel, Pack.msg_data) ? TAttempt::Sent
                                                                                               : TAttempt::Retry;
        } catch (...) {
            Link.Log(QStringLiteral("[SecureSendPackToPeer]: EX ") + CurrentExceptionText(), true);
            return TAttempt::Retry;
        }
    });
}

namespace {

TAttempt SendClipboardPiece(const TSecureSendLink& Link, IPeer& Peer, const QByteArray& Piece, bool Last) {
    try {
        if (PeerConnectionGone(Peer.GetConnectionStatus())) {
            Link.Log(QStringLiteral("[TZRTCDesktopControl.SecureSendClipboardToPeer] peer disconnected ") +
                         Peer.GetIdPeer(),
                     true);
            return TAttempt::GiveUp;
        }
        QString error;
        const bool sent = Peer.SednClipboardEX(Piece, Last, error);
        if (!error.isEmpty())
            Link.Log(QStringLiteral("[TZRTCDesktopControl.SecureSendClipboardToPeer] Err ") + error, true);
        return sent ? TAttempt::Sent : TAttempt::Retry;
    } catch (...) {
        Link.Log(QStringLiteral("[TZRTCDesktopControl.SecureSendClipboardToPeer] EX SednClipboardEX ") +
                     CurrentExceptionText(),
                 true);
        return TAttempt::Retry;
    }
}

}  // namespace

bool SecureSendClipboard(const TSecureSendLink& Link, const QString& idPeer, const QByteArray& Data, int MSTimeOut) {
    const std::shared_ptr<IPeer> peer = Link.FindPeer(idPeer);
    if (!peer)
        return false;
    for (qsizetype offset = 0; offset < Data.size(); offset += kClipboardPacketLimit) {
        const QByteArray piece = Data.mid(offset, kClipboardPacketLimit);
        const bool last = offset + kClipboardPacketLimit >= Data.size();
        if (!RetryUntilTimeOut(MSTimeOut, [&] { return SendClipboardPiece(Link, *peer, piece, last); }))
            return false;
    }
    return true;
}
