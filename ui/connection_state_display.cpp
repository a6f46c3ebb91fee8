#include "ui/connection_state_display.h"

#include "companions/tray_messages.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "ui/connection_status_image.h"

#include <QLabel>
#include <QStatusBar>

namespace {

constexpr int kImageAlpha = 255;

void Log(const QString& text, bool forced) { GF_WriteLog(text, forced); }

bool OnDefaultHost() {
    return GV_WebSocketHost.get().compare(Deployment::endpoints().globalSignallingHost, Qt::CaseInsensitive) == 0;
}

QString WithHostAndPort(const QString& text) {
    return LF_TradStrArgs(text, {GV_WebSocketHost.get(), QString::number(GV_WebSocketPort.load())});
}

QString BalloonTitle() { return GF_GetProgramName() + QLatin1Char(' ') + GV_VersionFull.get(); }

QString ServiceConnectedText() {
    return LF_TradStrArgs(QStringLiteral("@1 running as service and minimized. Connected in receive mode"),
                          {GF_GetProgramName()});
}

}  // namespace

QString ConnectedLabelText() {
    return OnDefaultHost() ? LF_TradStr(QStringLiteral("Connected (secure connection)"))
                           : WithHostAndPort(QStringLiteral("Connected to @1: @2 (secure connection)"));
}

QString ConnectingLabelText() {
    return OnDefaultHost() ? LF_TradStr(QStringLiteral("Connection in progress"))
                           : WithHostAndPort(QStringLiteral("Connection in progress to @1: @2"));
}

ConnectionStateDisplay::ConnectionStateDisplay(QStatusBar* StatusBar, ConnectionStateDisplayParts Parts)
    : FParts(std::move(Parts)) {
    FImage = new ConnectionStatusImage(StatusBar);
    FLabel = new QLabel(StatusBar);
    FLabel->setObjectName(QStringLiteral("LAB_Status"));
    // A long state text is cut at the window's edge; it never widens the window.
    FLabel->setSizePolicy(QSizePolicy::Ignored, FLabel->sizePolicy().verticalPolicy());
    StatusBar->addWidget(FImage);
    StatusBar->addWidget(FLabel, 1);
}

void ConnectionStateDisplay::updateAppState(CT_TClientState state) {
    if (state == FState)
        return;
    FState = state;
    FUpdateStatus = true;
    switch (state) {
    case CT_TClientState::Connected:
        Log(QStringLiteral("[updateAppState]: Connected"), false);
        break;
    case CT_TClientState::Disconnected:
        Log(QStringLiteral("[updateAppState]: Disconnected "), false);
        break;
    case CT_TClientState::NoInternet:
        Log(QStringLiteral("[updateAppState]: NoInternet"), false);
        break;
    case CT_TClientState::DLLProblem:
        break;
    }
}

void ConnectionStateDisplay::SetFormStatus(CT_TClientState Status, bool OnlyLabel) {
    const bool visible = FParts.windowVisible && FParts.windowVisible();
    const QString title = BalloonTitle();
    switch (Status) {
    case CT_TClientState::Connected:
        if (visible)
            ShowLook(StatusColor::Green, ConnectedLabelText());
        if (!OnlyLabel)
            Balloon(title,
                    GV_StartedAsService ? ServiceConnectedText()
                                        : LF_TradStr(QStringLiteral("Connected in receive mode.")),
                    ConnectedIcon());
        Log(QStringLiteral("[TPrimaryForm.SetFormStatus]: Status changed: Connected"), true);
        break;
    case CT_TClientState::Disconnected:
        if (visible)
            ShowLook(StatusColor::Red, DisconnectedText());
        if (!OnlyLabel) {
            Log(QStringLiteral("[TPrimaryForm.SetFormStatus]:Disconnected  GF_ShowTrayIconBalloon Connection in "
                               "progress to"),
                true);
            Balloon(title, DisconnectedText(), BalloonIcon::Warning);
        }
        Log(QStringLiteral("[TPrimaryForm.SetFormStatus]: Status changed: Disconnected"), true);
        break;
    case CT_TClientState::NoInternet:
        if (visible)
            ShowLook(StatusColor::White, LF_TradStr(QStringLiteral("No internet connection")));
        if (!OnlyLabel)
            Balloon(title, LF_TradStr(QStringLiteral("No internet connection")), BalloonIcon::Warning);
        Log(QStringLiteral("[TPrimaryForm.SetFormStatus]: Status changed: NoInternet"), false);
        break;
    case CT_TClientState::DLLProblem:
        // Shown even on a hidden window: without the library nothing else will tell.
        ShowLook(StatusColor::Red, LF_TradStr(QStringLiteral("Impossible to connect")));
        if (!OnlyLabel)
            Balloon(title, LF_TradStr(QStringLiteral("Impossible to connect")), BalloonIcon::Warning);
        Log(QStringLiteral("[TTHUdateLabelConnectionState.UpdateLabelState]: Status changed: DLLProblem"), false);
        break;
    }
    ClearFlags(Status);
}

void ConnectionStateDisplay::UpdateStateLabel(bool ShowBalloon) {
    const QString title = ShowBalloon ? BalloonTitle() : QString();
    const CT_TClientState shown = FState;
    switch (shown) {
    case CT_TClientState::Connected: {
        ShowLook(StatusColor::Green, ConnectedLabelText());
        if (FParts.refreshIdAndPassword)
            FParts.refreshIdAndPassword();
        const QString text = GV_StartedAsService
                                 ? ServiceConnectedText()
                                 : WithHostAndPort(QStringLiteral("Connected to @1: @2 (secure connection)"));
        Balloon(title, ShowBalloon ? text : QString(), ShowBalloon ? ConnectedIcon() : BalloonIcon::Plain);
        Log(QStringLiteral("[UpdateStateLabel]: Status changed: Connected"), true);
        break;
    }
    case CT_TClientState::Disconnected:
        ShowLook(StatusColor::Red, DisconnectedText());
        if (ShowBalloon)
            Log(QStringLiteral("[TPrimaryForm.UpdateStateLabel]:Disconnected GF_ShowTrayIconBalloon Connection in "
                               "progress to"),
                true);
        Balloon(title, ShowBalloon ? DisconnectedText() : QString(), BalloonIcon::Warning);
        Log(QStringLiteral("[UpdateStateLabel]: Status changed: Disconnected"), true);
        break;
    case CT_TClientState::NoInternet:
        ShowLook(StatusColor::White, LF_TradStr(QStringLiteral("No internet connection")));
        Balloon(title, ShowBalloon ? LF_TradStr(QStringLiteral("No internet connection")) : QString(),
                BalloonIcon::Warning);
        Log(QStringLiteral("[UpdateStateLabel]: Status changed: NoInternet"), false);
        break;
    case CT_TClientState::DLLProblem:
        break;
    }
    ClearFlags(shown);
}

void ConnectionStateDisplay::setLinkProblem(TLinkProblem problem) {
    if (problem == FLinkProblem)
        return;
    FLinkProblem = problem;
    Log(QStringLiteral("[TPrimaryForm.setLinkProblem]: ") + DisconnectedText(), false);
    // Shown by the status thread as a change of state.
    if (FState == CT_TClientState::Disconnected)
        FUpdateStatus = true;
}

QString ConnectionStateDisplay::DisconnectedText() const {
    switch (FLinkProblem) {
    case TLinkProblem::Unreachable:
        return WithHostAndPort(QStringLiteral("Cannot reach the server @1: @2"));
    case TLinkProblem::CertificateRefused:
        return WithHostAndPort(
            QStringLiteral("The server @1: @2 is refused: the configured CA file does not vouch for its certificate"));
    case TLinkProblem::None:
        break;
    }
    return ConnectingLabelText();
}

void ConnectionStateDisplay::ShowLook(uint32_t color, const QString& text) {
    FImage->setImageColor(color);
    FImage->setImageColorAlpha(kImageAlpha);
    FImage->repaint();
    FLabel->setText(text);
}

void ConnectionStateDisplay::Balloon(const QString& title, const QString& text, int32_t iconIndex) {
    if (FParts.balloon)
        FParts.balloon(title, text, iconIndex);
    else
        GF_ShowTrayIconBalloon(title, text, iconIndex, QStringLiteral("bi_none"));
}

int32_t ConnectionStateDisplay::ConnectedIcon() const {
    const int inbound = FParts.lastInboundCount ? FParts.lastInboundCount() : 0;
    return inbound > 0 ? BalloonIcon::WithConnections : BalloonIcon::Plain;
}

// The status thread shows the state it read a moment before: a state recorded meanwhile keeps its
// flag, so the next pass shows it instead of the label staying on the older one. The state is
// stored before its flag, so either the flag survives or the new state is seen here.
void ConnectionStateDisplay::ClearFlags(CT_TClientState shown) {
    FUpdateStatus = false;
    FUpdateLabelStatus = false;
    if (FState != shown)
        FUpdateStatus = true;
}
