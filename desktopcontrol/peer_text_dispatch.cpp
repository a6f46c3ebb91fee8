#include "desktopcontrol/peer_text_dispatch.h"

#include "desktopcontrol/controller_text_handlers.h"
#include "desktopcontrol/host_text_handlers.h"
#include "desktopcontrol/printing/print_text_words.h"
#include "desktopcontrol/calls/call_service.h"
#include "desktopcontrol/clipboard/clipboard_service.h"
#include "desktopcontrol/controllers/controller_service.h"
#include "desktopcontrol/files/files_service.h"
#include "desktopcontrol/input/input_service.h"
#include "desktopcontrol/printing/printing_service.h"
#include "desktopcontrol/screen/screen_service.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "desktopcontrol/viewerscreen/viewer_screen_service.h"
#include "desktopcontrol/zrtc_win_logon.h"
#include "foundation/exception_text.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_command.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/protocol/peer_router.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <optional>

std::shared_ptr<IPeer> THostTextCall::HeldPeer() const { return Session.Parts.Binding.Peer(Id); }

void THostTextCall::Log(const QString& Line, bool Error) const { Session.Parts.Log.Write(Line, Error); }

namespace {

// The one error line of a received text whose handling failed: its word and length, as in the
// line of its receipt.
void LogTextFailure(const TPeerTextServices& Session, const QString& Data, const QString& Why) {
    Session.Parts.Log.Write(
        QStringLiteral("[ClientWebRTCReceiveData]: (") + PeerTextForLog(Data) + QStringLiteral(") EX: ") + Why, true);
}

}  // namespace

void THostTextCall::LogFailure(const QString& Why) const { LogTextFailure(Session, Data, Why); }

bool THostTextCall::SendSecured(const QString& idPeer, const QString& Text) const {
    return Session.Parts.Binding.SendSecured(idPeer, Text);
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
        // The file manager's words go to the files service's host part.
        Host.on<FolderListRequest>([](const FolderListRequest& m, const THostTextCall& c) {
                c.Session.Files.Host().ListRequested(c.Sender, c.Id, c.Data, m);
            })
            .on<FolderListRequestOO>([](const FolderListRequestOO& m, const THostTextCall& c) {
                c.Session.Files.Host().ListRequestedOO(c.Sender, c.Id, m);
            })
            .on<RenameRequest>([](const RenameRequest& m, const THostTextCall& c) {
                c.Session.Files.Host().RenameRequested(c.Sender, c.Id, m);
            })
            .on<DeleteRequest>([](const DeleteRequest& m, const THostTextCall& c) {
                c.Session.Files.Host().DeleteRequested(c.Sender, c.Id, m);
            })
            .on<MakeFolderRequest>([](const MakeFolderRequest& m, const THostTextCall& c) {
                c.Session.Files.Host().MakeFolderRequested(c.Sender, c.Id, m);
            });
        Host.on(HostAnswerInfoRequest).on(HostImAlive).on(HostRightsRequest).on(HostGUIStateRequest);
        Host.on(HostRestartStreaming).on(HostExec);
        // The clipboard's requests go to its service. A viewer's paste request ("DOSPEPASTE") is
        // reported with the same format word as the host's own "ACSPEPASTE": the program reads both alike.
        Host.on<ClipboardRequest>([](const ClipboardRequest&, const THostTextCall& c) {
                c.Session.Clipboard.TextRequested(c.Sender, c.Id);
            })
            .on<ClipboardFilesRequest>([](const ClipboardFilesRequest&, const THostTextCall& c) {
                c.Session.Clipboard.FilesRequested(c.Id);
            })
            .on<ClipboardReadRequest>([](const ClipboardReadRequest&, const THostTextCall& c) {
                c.Session.Clipboard.RaiseRequest(c.Sender, c.Id, QStringLiteral("READ"));
            })
            .on<SpecialPasteRequest>([](const SpecialPasteRequest&, const THostTextCall& c) {
                c.Session.Clipboard.RaiseRequest(c.Sender, c.Id, QStringLiteral("ACSPEPASTE"));
            });
        Host.on(HostTypeText).on(HostLogonQuestion);
        // The screen's words (monitors, display modes, quality, privacy) go to its service.
        Host.on<ActiveMonitorChoice>([](const ActiveMonitorChoice& m, const THostTextCall& c) {
                c.Session.Screen.MonitorChosen(m);
            })
            .on<MonitorPower>([](const MonitorPower& m, const THostTextCall& c) {
                c.Session.Screen.SetLocalMonitorPower(m.Off);
            })
            .on<ScreenRequest>([](const ScreenRequest& m, const THostTextCall& c) {
                c.Session.Screen.SendScreenInfo(c.Id, m, c.Session.RemoteDesktopSession);
            })
            .on<MonitorModesRequest>([](const MonitorModesRequest&, const THostTextCall& c) {
                c.Session.Screen.SendModesIfAllowed(c.Id);
            })
            .on<DisplayModeChoice>([](const DisplayModeChoice& m, const THostTextCall& c) {
                c.Session.Screen.DisplayModeChosen(m);
            })
            .on<VideoQualityChoice>([](const VideoQualityChoice& m, const THostTextCall& c) {
                c.Session.Screen.QualityChosen(c.Id, m);
            })
            .on<PrivacyScreenRequest>([](const PrivacyScreenRequest& m, const THostTextCall& c) {
                c.Session.Screen.PrivacyRequested(c.Sender, c.Id, m);
            });
        Controller.on(ControllerLivenessProbe);
        Controller.on(ControllerHeartBeat).on(ControllerRights).on(ControllerClose);
        Controller.on(ControllerVideoQuality).on(ControllerPrivateMode);
        // A host's screen, monitor, pointer and desktop reports go to the viewer screen service.
        Controller.on<ActiveMonitorChanging>([](const ActiveMonitorChanging&, const THostTextCall& c) {
                      c.Session.ViewerScreen.MonitorChangingTold(c.Id);
                  })
            .on<ScreenInfo>([](const ScreenInfo& m, const THostTextCall& c) {
                c.Session.ViewerScreen.ScreenInfoTold(c.Id, m);
            })
            .on<MonitorModes>([](const MonitorModes& m, const THostTextCall& c) {
                c.Session.ViewerScreen.ModesTold(c.Id, m);
            })
            .on<MonitorsChanged>([](const MonitorsChanged& m, const THostTextCall& c) {
                c.Session.ViewerScreen.MonitorsChangedTold(c.Id, m);
            })
            .on<ResolutionChanged>([](const ResolutionChanged& m, const THostTextCall& c) {
                c.Session.ViewerScreen.ResolutionTold(c.Id, m);
            })
            .on<PointerReport>([](const PointerReport& m, const THostTextCall& c) {
                c.Session.ViewerScreen.PointerTold(c.Id, m);
            })
            .on<DesktopState>([](const DesktopState& m, const THostTextCall& c) {
                c.Session.ViewerScreen.ShowDesktopState(c.Id, m.Shown);
            });
        Controller.on(ControllerAddressBookRemoved);
        // The host's replies to the file manager go to the files service.
        Controller.on<FolderDeleted>([](const FolderDeleted& m, const THostTextCall& c) {
                      c.Session.Files.FolderDeletedTold(c.Id, m);
                  })
            .on<FilesDeleted>([](const FilesDeleted& m, const THostTextCall& c) {
                c.Session.Files.FilesDeletedTold(c.Id, m);
            })
            .on<FolderCreated>([](const FolderCreated& m, const THostTextCall& c) {
                c.Session.Files.FolderCreatedTold(c.Id, m);
            })
            .on<DropFolder>([](const DropFolder& m, const THostTextCall& c) { c.Session.Files.DropPathTold(c.Id, m); });
        Controller.on(ControllerLogonAnswer);
        for (TTextRouter* router : {&Host, &Controller})
            router->on(PrintOfferReceived).on(PrintChunkRequested).on(PrintJobsDroppedByPeer).on(PrintEndReceived);
    }
    // The router of the side this one is for the sender: a peer admitted as a controller talks to
    // this side's host, a host to this side's controller.
    TTextRouter& For(const PeerStanding& Sender) { return Sender.Role == PeerRole::Controller ? Host : Controller; }
};

TTextRouters& Routers() {
    static TTextRouters routers;
    return routers;
}

void RaiseContact(const TPeerTextServices& Session, const QString& Id) {
    try {
        Session.Parts.Events.Current()->Raise(control_event::OnPeerEvent{Id, TPerrEvent::TPE_Msg});
    } catch (...) {
        // The program's liveness note failed; nothing for the peer to learn of it. Raised per
        // message, so each kind of failure is written once.
        LogCaughtExceptionOnce(QStringLiteral("RaiseContact"));
    }
}

// The frame of every received text: its receipt logged (a JSON command under its own heading) by
// its word and length only, since its fields may be a password (CLogin) or a typed text; its
// handling guarded, then the contact event when Handle says so (returns true) or fails.
template <class Handle>
void HandleReceivedText(const TPeerTextServices& Session, const QString& Id, const QString& Data,
                        const PeerDecoded& Decoded, Handle&& Run) {
    bool contact = true;
    try {
        ZRTCWinLogon::AttachToInputDesktop();
        Session.Parts.Log.Write((Decoded.Json ? QStringLiteral("[ClientWebRTCReceiveDataJSON] ")
                                              : QStringLiteral("[ClientWebRTCReceiveData]: ")) +
                                    Id + QLatin1Char(' ') + PeerTextForLog(Data, Decoded),
                                false);
        contact = Run();
    } catch (...) {
        LogTextFailure(Session, Data, CurrentExceptionText());
        contact = true;
    }
    if (contact)
        RaiseContact(Session, Id);
}

}  // namespace

bool DispatchPeerMessage(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data) {
    return DispatchPeerMessage(Session, Sender, Data, DecodePeerText(Data));
}

bool DispatchPeerMessage(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data,
                         const PeerDecoded& decoded) {
    if (!Sender)
        return false;
    if (!decoded.ok() && decoded.Error != PeerDecodeError::Malformed)
        return false;
    const QString id = Sender->GetIdPeer();
    HandleReceivedText(Session, id, Data, decoded, [&] {
        const THostTextCall call{Session, Sender, id, Data};
        const PeerStanding standing = PeerGate::StandingOf(*Sender);
        TTextRouter& router = Routers().For(standing);
        // The JSON commands never raised the contact event, not even when they failed.
        if (!decoded.ok()) {
            router.NoteMalformed(decoded, call);
            return !decoded.Json;
        }
        const PeerRouteResult routed = router.Dispatch(*decoded.Message, standing, call);
        return PeerMessageRaisesContact(*decoded.Message) || (routed == PeerRouteResult::Failed && !decoded.Json);
    });
    return true;
}

void DispatchPeerTextCommand(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data) {
    if (!Sender)
        return;
    HandleReceivedText(Session, Sender->GetIdPeer(), Data, PeerDecoded{}, [&] {
        // A transfer word that reached this far (no engine took it), a word of no kind, no
        // command at all: nothing to do, only the contact event as the word's table marks it
        // (always for a word no table has).
        const std::optional<TPeerTextCommand> command = CutPeerText(Data);
        if (!command)
            return true;
        if (const TPeerTextVocabularyEntry* entry = FindPeerTextWord(command->Word()))
            return entry->Contact;
        return PeerCommandVerbRaisesContact(command->Word()).value_or(true);
    });
}

// --- Receiving -----------------------------------------------------------------------------------

QString PeerJSONText(const nlohmann::ordered_json& JSON) {
    return QString::fromStdString(JSON.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void ReceivePeerText(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data) {
    if (!Sender)
        return;
    SessionLog& log = Session.Parts.Log;
    log.Received("ClientWebRTCReceiveData", Sender, Data.size());
    log.Guarded("ClientWebRTCReceiveData", [&] {
        // A kind of the peer protocol is read once, by its codec, and never tried as a transfer
        // command or as JSON.
        const PeerDecoded decoded = DecodePeerText(Data);
        if (DispatchPeerMessage(Session, Sender, Data, decoded))
            return;
        bool transfer = false;
        Session.WithTransferDispatcher(
            [&](FileTransferDispatcher& dispatcher) { transfer = dispatcher.HandleText(Sender->GetIdPeer(), Data); });
        if (transfer)
            return;
        // A JSON object of no command this side takes: nothing, not even the contact event.
        if (decoded.Json) {
            log.Received("ClientWebRTCReceiveDataJSON", Sender, Data.size());
            return;
        }
        DispatchPeerTextCommand(Session, Sender, Data);
    });
}

void ReceivePeerJSON(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender,
                     const nlohmann::ordered_json& JSON) {
    if (!Sender)
        return;
    Session.Parts.Log.Guarded("ClientWebRTCReceiveDataJSON", [&] {
        const QString text = PeerJSONText(JSON);
        Session.Parts.Log.Received("ClientWebRTCReceiveDataJSON", Sender, text.size());
        if (DispatchPeerMessage(Session, Sender, text))
            return;
        // A file-transfer command handed here directly.
        Session.WithTransferDispatcher(
            [&](FileTransferDispatcher& dispatcher) { dispatcher.HandleText(Sender->GetIdPeer(), text); });
    });
}
