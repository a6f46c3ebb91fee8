#include "desktopcontrol/peer_text_dispatch.h"

#include "desktopcontrol/controller_text_handlers.h"
#include "desktopcontrol/host_text_handlers.h"
#include "desktopcontrol/print_text_words.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "desktopcontrol/zrtc_win_logon.h"
#include "foundation/exception_text.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/protocol/peer_router.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <optional>

std::shared_ptr<IPeer> THostTextCall::HeldPeer() const { return Control.GetPeer(Id); }

void THostTextCall::Log(const QString& Line, bool Error) const { Control.WriteLog(Line, Error, false); }

bool THostTextCall::SendSecured(const QString& idPeer, const QString& Text) const {
    uint64_t channel = 0;
    return Control.SecureSendPackToPeer(idPeer, PkT_TXT, Text, channel, false, QByteArray(), kSecureSendTimeoutMs);
}

namespace {

using namespace peer_message;
using TTextRouter = PeerRouter<THostTextCall>;

// The two sides' routers of the kinds the codec reads. Their handlers run on the dispatching
// thread (a library thread of the sender, never the main thread), as every text word's does.
struct TTextRouters {
    TTextRouter Host{"Host", PeerRole::Controller, PeerExecutor::DispatchingThread()};
    TTextRouter Controller{"Controller", PeerRole::Host, PeerExecutor::DispatchingThread()};

    TTextRouters() {
        Host.on(HostListFolder).on(HostListFolderOO).on(HostRename).on(HostDelete).on(HostMakeFolder);
        Host.on(HostAnswerInfoRequest);
        Controller.on(ControllerFileDeleted).on(ControllerFilesDeleted).on(ControllerLivenessProbe);
    }
    // The router of the side this one is for the sender: a peer admitted as a controller talks to
    // this side's host, a host to this side's controller.
    TTextRouter& For(const PeerStanding& Sender) { return Sender.Role == PeerRole::Controller ? Host : Controller; }
};

TTextRouters& Routers() {
    static TTextRouters routers;
    return routers;
}

// The host's handler of a word a controller sends; null for a word the host does not act on.
THostTextHandler HostHandlerOf(TPeerTextWord Word) {
    using W = TPeerTextWord;
    switch (Word) {
    case W::ChangeActiveMonitor: return HostChangeActiveMonitor;
    case W::PowerOFFMon: return HostPowerOffMonitors;
    case W::PowerONMon: return HostPowerOnMonitors;
    case W::Req: return HostScreenRequest;
    case W::RMonRes: return HostMonitorResolutions;
    case W::CHSRes: return HostChangeDisplayMode;
    case W::ImAlive: return HostImAlive;
    case W::RERIGHTS: return HostRightsRequest;
    case W::QGUIS: return HostGUIStateRequest;
    case W::UAreFreezed: return HostRestartStreaming;
    case W::Exec: return HostExec;
    case W::GetClip: return HostSendClipboard;
    case W::GetClipHDROP: return HostClipboardFilesRequest;
    case W::RECBR: return HostReadClipboardRequest;
    case W::ACSPEPASTE:
    case W::DOSPEPASTE: return HostSpecialPasteRequest;
    case W::CVQuality: return HostVideoQuality;
    case W::CRBlScr: return HostPrivacyScreen;
    default: return nullptr;
    }
}

bool IsPrintWord(TPeerTextWord Word) {
    return Word == TPeerTextWord::CRMFTP || Word == TPeerTextWord::CSMFTP || Word == TPeerTextWord::AFTP ||
           Word == TPeerTextWord::ERFTP;
}

QString Logged(const QString& Data) { return Data.left(kLoggedPeerTextLimit); }

void RunWord(const THostTextCall& Call, const TPeerTextVocabularyEntry& Entry) {
    // A controller's word acts on this side only when a controller of this side sent it, a host's
    // word only when this side's host did: a host this program controls gets no say over this
    // computer's files, clipboard or program, a controller of this computer none over this
    // program's viewers.
    if (!PeerGate::Admits(Call.Sender.get(), PeerTextWordAction(Entry))) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]: ") + QLatin1String(Entry.Word) +
                 QStringLiteral(" refused: ") + Call.Id +
                 (Entry.From == TPeerTextSender::Host ? QStringLiteral(" is no host of this controller")
                                                      : QStringLiteral(" is no controller of this host")));
        return;
    }
    if (IsPrintWord(Entry.Id)) {
        RunPrintWord(Call, Entry.Id);
        return;
    }
    if (Entry.From == TPeerTextSender::Host) {
        RunControllerWord(Call, Entry);
        return;
    }
    if (Entry.From != TPeerTextSender::Controller)
        return;  // a transfer word: routed before the dispatcher
    if (const THostTextHandler handler = HostHandlerOf(Entry.Id))
        handler(Call);
}

void RaiseContact(TZRTCDesktopControl& Control, const QString& Id) {
    try {
        if (const auto events = Control.Events(); events->OnPeerEvent)
            events->OnPeerEvent(Id, TPerrEvent::TPE_Msg);
    } catch (...) {
        // The program's liveness note failed; nothing for the peer to learn of it.
    }
}

// The frame of every received text: its receipt logged, its handling guarded, then the contact
// event when Handle says so (returns true) or fails.
template <class Handle>
void HandleReceivedText(TZRTCDesktopControl& Control, const QString& Id, const QString& Data, Handle&& Run) {
    bool contact = true;
    try {
        ZRTCWinLogon::AttachToInputDesktop();
        Control.WriteLog(QStringLiteral("[ClientWebRTCReceiveData]: ") + Id + QLatin1Char(' ') + Data.left(200), false,
                         false);
        contact = Run();
    } catch (...) {
        Control.WriteLog(QStringLiteral("[ClientWebRTCReceiveData]: (") + Logged(Data) + QStringLiteral(") EX: ") +
                             CurrentExceptionText(),
                         true, false);
        contact = true;
    }
    if (contact)
        RaiseContact(Control, Id);
}

}  // namespace

bool DispatchPeerMessage(TZRTCDesktopControl& Control, const std::shared_ptr<IPeer>& Sender, const QString& Data) {
    if (!Sender)
        return false;
    const PeerDecoded decoded = DecodePeerText(Data);
    if (!decoded.ok() && decoded.Error != PeerDecodeError::Malformed)
        return false;
    const QString id = Sender->GetIdPeer();
    HandleReceivedText(Control, id, Data, [&] {
        static const TPeerTextCommand routedNotCut;  // the routed handlers take their message
        const THostTextCall call{Control, Sender, id, routedNotCut, Data};
        const PeerStanding standing = PeerGate::StandingOf(*Sender);
        TTextRouter& router = Routers().For(standing);
        if (!decoded.ok()) {
            router.NoteMalformed(decoded, call);
            return true;
        }
        const PeerRouteResult routed = router.Dispatch(*decoded.Message, standing, call);
        return PeerMessageRaisesContact(*decoded.Message) || routed == PeerRouteResult::Failed;
    });
    return true;
}

void DispatchPeerTextCommand(TZRTCDesktopControl& Control, const std::shared_ptr<IPeer>& Sender, const QString& Data) {
    if (!Sender)
        return;
    const QString id = Sender->GetIdPeer();
    HandleReceivedText(Control, id, Data, [&] {
        const std::optional<TPeerTextCommand> command = CutPeerText(Data);
        const TPeerTextVocabularyEntry* entry = command ? FindPeerTextWord(command->Word()) : nullptr;
        if (!entry)
            return true;  // no command, or a word of no handler: still a sign of life
        RunWord(THostTextCall{Control, Sender, id, *command, Data}, *entry);
        return entry->Contact;
    });
}
