#include "desktopcontrol/host_status_messages.h"

#include "transport/protocol/peer_codec.h"

QString MonitorResolutionsMessage(const std::vector<TZRTCScreenResolution>& Modes) {
    QString list;
    for (const TZRTCScreenResolution& mode : Modes)
        list += mode.id + QLatin1Char(':') + mode.Name + QLatin1Char('<');
    return EncodePeerMessage(peer_message::MonitorModes{list});
}

QString ChangeResolutionMessage(int32_t Width, int32_t Height) {
    return EncodePeerMessage(peer_message::ResolutionChanged{Width, Height});
}

QString MonitorsChangedMessage(int32_t Count, int32_t Active) {
    return EncodePeerMessage(peer_message::MonitorsChanged{Count, Active, {}});
}

QString GUIStatusMessage(bool DesktopShown, bool ShellRunning) {
    return EncodePeerMessage(peer_message::DesktopState{.Shown = DesktopShown, .ShellRunning = ShellRunning});
}

QString RightsMessage(bool OnlyViewing, bool ShareFiles, bool PrivateMode) {
    return EncodePeerMessage(
        peer_message::RightsReport{.OnlyViewing = OnlyViewing, .ShareFiles = ShareFiles, .PrivateMode = PrivateMode});
}

QString PrivacyModeMessage(const QString& Status) { return EncodePeerMessage(peer_message::PrivacyModeReport{Status}); }
