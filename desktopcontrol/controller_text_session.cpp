#include "desktopcontrol/controller_text_handlers.h"

#include "desktopcontrol/peer_text_dispatch.h"
#include "desktopcontrol/viewerscreen/viewer_screen_service.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/calls/call_service.h"
#include "desktopcontrol/clipboard/clipboard_service.h"
#include "desktopcontrol/session/session_event_table.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"

namespace {

const QString kSessionLogPrefix = QStringLiteral("[ClientWebRTCReceiveData]: ");

// Statuses in which a heartbeat is no sign of a working picture: the viewer waits for the host.
bool HeartBeatKeepsLastContact(ViewerStatus Status) {
    switch (Status) {
    case ViewerStatus::Freezed:
    case ViewerStatus::DisconnectedToUpdate:
    case ViewerStatus::TryToReconnect:
    case ViewerStatus::DisconnectedToRestart:
    case ViewerStatus::DisconnectedToInstallService: return true;
    default: return false;
    }
}

// One row per reason of ConnectionClosing, in its order.
struct TCloseWord {
    TReasonsToDisconnect Reason;
    const char* Received;
    const char* Before;  // null: no line
    const char* After;
    bool Confirmed;  // a line once the viewer shows the expected status
    ViewerStatus Expected;
    const char* Confirmation;
};

constexpr TCloseWord kCloseWords[] = {
    {TReasonsToDisconnect::toDisconnect, "ConnClose received", "DView setting DisconnectedByTheHost",
     "DView control DisconnectedByTheHost", true, ViewerStatus::DisconnectedByHost, "DView set DisconnectedByTheHost"},
    {TReasonsToDisconnect::toUpdate, "ConnCloseTU received", nullptr, nullptr, true,
     ViewerStatus::DisconnectedToUpdate, "DView set DisconnectedToUpdate"},
    {TReasonsToDisconnect::toRestart, "ConnCloseTR received", "DView set Disconnected To Restart",
     "DView setted", false, ViewerStatus::DisconnectedToRestart, nullptr},
    {TReasonsToDisconnect::toIstallService, "ConnCloseIS received", nullptr, nullptr, true,
     ViewerStatus::DisconnectedToInstallService, "DView set DisconnectedToInstallService"},
    {TReasonsToDisconnect::toChangeDisplaySettings, "GC_ConnCloseDS received", nullptr, nullptr, true,
     ViewerStatus::DisconnectedToChangeDisplaySettings, "DView set Disconnected To change display settings"},
    {TReasonsToDisconnect::toRestartSystem, "ConnCloseRS received", nullptr, nullptr, true,
     ViewerStatus::DisconnectedToRestartSystem, "DView set Disconnected to restart system"},
    {TReasonsToDisconnect::toDisconnect, "ConnCloseCI received", nullptr, nullptr, false,
     ViewerStatus::DisconnectedByHost, nullptr},
};

static_assert(std::size(kCloseWords) == peer_message::ConnectionClosing::Words.size());

}  // namespace

void ControllerHeartBeat(const peer_message::HeartBeat& Message, const THostTextCall& Call) {
    const QString& state = Message.State;
    Call.Log(kSessionLogPrefix + QStringLiteral("GC_CHeartBeat  ") + state);
    try {
        const std::shared_ptr<IPeer> held = Call.HeldPeer();
        const auto viewer = ViewerOf(Call);
        if (!held || !viewer)
            return;
        if (!viewer->GetPeer())
            viewer->SetPeer(std::dynamic_pointer_cast<TPeer>(held));
        if (state == QLatin1String("GUI"))
            SetViewerDesktopShown(*viewer, true);
        else if (state == QLatin1String("NoGUI"))
            SetViewerDesktopShown(*viewer, false);
        if (!HeartBeatKeepsLastContact(viewer->Status()))
            viewer->SetLastContact(Clock::currentDateTime());
        held->SendDataToPeer(EncodePeerMessage(peer_message::HeartBeatAnswer{}));
    } catch (...) {
        // A heartbeat's failure is no failure of the connection: the next one comes. Heartbeats
        // repeat, so each kind of failure is written once.
        LogCaughtExceptionOnce(QStringLiteral("ControllerHeartBeat"));
    }
}

void ControllerLivenessProbe(const peer_message::ContactProbe&, const THostTextCall& Call) {
    Call.Session.Calls.AnswerContact(Call.Id);
}

void ControllerRights(const peer_message::RightsReport& Message, const THostTextCall& Call) {
    Call.Log(kSessionLogPrefix + QStringLiteral("GC_CORIGHTS RECIVED "));
    const auto viewer = ViewerOf(Call);
    if (!viewer) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]:GC_RIGHTS DView not found "), true);
        return;
    }
    const bool onlyViewing = Message.OnlyViewing;
    const bool shareFiles = Message.ShareFiles;
    // A host of an older version sends two rights only: the privacy right then stays.
    const bool withPrivacy = Message.PrivateMode.has_value();
    const bool privateMode = Message.PrivateMode.value_or(false);
    viewer->SetOnlyViewing(onlyViewing);
    viewer->SetFileSharing(shareFiles);
    if (withPrivacy)
        viewer->SetPrivateMode(privateMode);
    Call.Sender->UpdateInfo([&](TPeerInfo& info) {
        info.OnlyWieving = onlyViewing;
        info.ShareFiles = shareFiles;
        if (withPrivacy)
            info.PrivateMode = privateMode;
    });
    Call.Session.Parts.Events.Current()->Raise(control_event::OnReceiveRigths{Call.Sender, !onlyViewing, shareFiles});
}

void ControllerClose(const peer_message::ConnectionClosing& Message, const THostTextCall& Call) {
    const TCloseWord* row = &kCloseWords[Message.WordIndex()];
    Call.Log(kSessionLogPrefix + QLatin1String(row->Received));
    const auto viewer = ViewerOf(Call);
    if (!viewer) {
        Call.Log(kSessionLogPrefix + QStringLiteral("DView not found ") + Call.Id);
        return;
    }
    if (row->Before)
        Call.Log(kSessionLogPrefix + QLatin1String(row->Before));
    viewer->DisconnectedByTheHost(row->Reason);
    if (row->After)
        Call.Log(kSessionLogPrefix + QLatin1String(row->After));
    if (row->Confirmed && viewer->Status() == row->Expected)
        Call.Log(kSessionLogPrefix + QLatin1String(row->Confirmation));
}

void ControllerVideoQuality(const peer_message::VideoQualityChanged& Message, const THostTextCall& Call) {
    const std::optional<TZRTCVideoQualty> quality = VideoQualityFromName(Message.Quality);
    if (!quality || *quality == VQ_NONE)
        return;
    if (const auto viewer = ViewerOf(Call))
        viewer->ChangeVideoQuality(*quality);
}

void ControllerPrivateMode(const peer_message::PrivacyModeReport& Message, const THostTextCall& Call) {
    const QString& state = Message.Status;
    Call.Log(QStringLiteral("[ClientWebRTCReceiveData] GC_PrivateMode ") + state);
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    if (state == QLatin1String("0"))
        viewer->PrivateModeEvent(false);
    else if (state == QLatin1String("1"))
        viewer->PrivateModeEvent(true);
}

void ControllerAddressBookRemoved(const peer_message::AddressBookRemoved& Message, const THostTextCall& Call) {
    const QString& account = Message.Account;
    if (account.isEmpty())
        return;
    if (const auto viewer = ViewerOf(Call); viewer && viewer->AccountId() == account)
        viewer->SetHostOffBook();
}

void ControllerLogonAnswer(const peer_message::LogonAnswer& Message, const THostTextCall& Call) {
    // Only for a controller its host lets act, and only a locked session's text.
    if (Call.Sender->Info().OnlyWieving || Message.Text.isEmpty() || !Message.Locked)
        return;
    Call.Session.Clipboard.SetTextOnLogon(Message.Text);
}
