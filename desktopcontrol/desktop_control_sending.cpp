// The guarded send every sender of the component goes through.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/pack_sender.h"
#include "platform/clock.h"
#include "transport/peer_interface.h"

namespace {

constexpr std::chrono::milliseconds kRetryInterval{50};

bool ConnectionGone(TPeerConnectionStatus Status) {
    return Status == pcCLOSED || Status == pcDISCONNECTED || Status == pcFAILED;
}

}  // namespace

bool TZRTCDesktopControl::SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                                               uint64_t& datachannel, bool CreateDataChannel,
                                               const QByteArray& msg_data, int MSTimeOut) {
    if (size_t(SendType) > size_t(PkT_FileListOO))
        return false;
    const IClock::TimePoint started = Clock::now();
    // A chunk's channel is opened once per send: opening one on every retry left a channel per
    // failed attempt open on both peers.
    bool channelOpened = false;
    for (bool first = true;; first = false) {
        if (!first) {
            if (Clock::now() - started > std::chrono::milliseconds(MSTimeOut))
                return false;
            Clock::sleepFor(kRetryInterval);
        }
        const TPeerRef peer = GetPeer(idPeer);
        if (!peer)
            return false;
        try {
            if (CreateDataChannel && SendType == PkT_FileChunk && !channelOpened) {
                QString label;
                datachannel = peer->CreateDataChannelOrdered(label, DPC_kLow);
                channelOpened = true;
                WriteLog(QStringLiteral("[SecureSendPackToPeer]: dataChannel created ") + label, false, false);
            }
            if (ConnectionGone(peer->GetConnectionStatus()))
                return false;
            if (SendPackOnce(*peer, SendType, msg_txt, datachannel, msg_data))
                return true;
        } catch (...) {
            WriteLog(QStringLiteral("[SecureSendPackToPeer]: EX ") + CurrentExceptionText(), true, false);
        }
    }
}
