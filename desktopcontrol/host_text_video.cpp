// Host side: a controller's choice of video quality, told to the other controllers, and its
// switches of the privacy screen with the local input lock that goes with it.
#include "desktopcontrol/host_text_handlers.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/video_quality.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

void HostVideoQuality(const peer_message::VideoQualityChoice& Message, const THostTextCall& Call) {
    const QString& word = Message.Quality;
    // A word outside the five levels has no preset: the constraints stay as they are.
    const std::optional<TZRTCVideoQualty> quality = VideoQualityFromName(word);
    if (!quality || *quality == VQ_NONE) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]: CVQuality no such quality ") + word.left(100));
        return;
    }
    const std::shared_ptr<TWebRtcClientVcl> client = Call.Control.GetClientWebRTC();
    const std::shared_ptr<IPeer> peer = Call.HeldPeer();
    if (!client || !peer)
        return;
    const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(*quality);
    TVideoConstraints constraints = client->VideoConstraints();
    constraints.MinFramerate = preset.MinFramerate;
    constraints.MaxFramerate = preset.MaxFramerate;
    constraints.StartBitRate = preset.StartBitRate;
    constraints.MaxBitRate = preset.MaxBitRate;
    constraints.MinBitRate = preset.MinBitRate;
    client->SetVideoConstraints(constraints);
    client->ChangeFPS(constraints.MaxFramerate);
    if (!client->ChangeVideoQuality(peer, constraints)) {
        Call.Log(QStringLiteral("[ChangeVideoQuality] Error"), true);
        return;
    }
    if (Call.Control.GetControls().Count() <= 1)
        return;
    const QString text = EncodePeerMessage(peer_message::VideoQualityChanged{word});
    const std::vector<IControlPCPtr> controls = Call.Control.GetControls().ToArray();
    for (auto each = controls.rbegin(); each != controls.rend(); ++each) {
        const QString id = (*each)->GetIdRemote();
        if (id == Call.Id || !client->ContainPeer(id))
            continue;
        Call.SendSecured(id, text);
        Call.Log(QStringLiteral("[SendChangeVideoQuality] : ") + text + QStringLiteral(" TO ") + id);
    }
}

void HostPrivacyScreen(const peer_message::PrivacyScreenRequest& Message, const THostTextCall& Call) {
    TZRTCDesktopControl& control = Call.Control;
    const QString& choice = Message.Choice;
    const std::shared_ptr<TWebRtcClientVcl> client = control.GetClientWebRTC();
    if (choice == QLatin1String("0")) {
        // Switching privacy off needs no right.
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData] DeActivateBlackScreen "));
        if (client)
            client->DeActivateBlackScreen();
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData] UnSetLockLocalInput "));
        control.SetLockLocalInput(false);
    } else if (choice == QLatin1String("1")) {
        if (!Call.Sender->Info().PrivateMode) {
            Call.Log(QStringLiteral("[ClientWebRTCReceiveData] ActivateBlackScreen refused: ") + Call.Id +
                     QStringLiteral(" has no privacy right"));
            // The controller is told the state that stays, so that it shows no privacy it lacks.
            control.SendPrivateModeStatus(Call.Id, control.PrivacyMode() ? QStringLiteral("1") : QStringLiteral("0"));
            return;
        }
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData] ActivateBlackScreen "));
        if (client)
            client->ActivateBlackScreen(Message.Message, Message.Title);
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData] SetLockLocalInput "));
        control.SetLockLocalInput(true);
    } else if (choice == QLatin1String("2")) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData] SendPrivateModeStatus "));
        control.SendPrivateModeStatus(Call.Id, control.PrivacyMode() ? QStringLiteral("1") : QStringLiteral("0"));
    }
}
