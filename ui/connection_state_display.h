#pragma once
// The state of the signalling link as the main window keeps and shows it: the recorded state and
// the two flags the status thread polls (updateAppState), the status bar's image and label, and
// the tray balloons the pipe bridge shows (SetFormStatus, UpdateStateLabel).
//
// Threads: made and shown on the main thread; state() and the flags from any thread.

#include "foundation/custom_types.h"
#include "server/server_hub_window.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class ConnectionStatusImage;
class QLabel;
class QStatusBar;

// Colour values (red + 256 x green + 65536 x blue) of the status image.
namespace StatusColor {
inline constexpr uint32_t Green = 65280;
inline constexpr uint32_t Red = 255;
inline constexpr uint32_t White = 16777215;
}  // namespace StatusColor

// Balloon icon numbers the bridge is given.
namespace BalloonIcon {
inline constexpr int32_t Plain = 0;
inline constexpr int32_t Warning = 1;
inline constexpr int32_t WithConnections = 3;
}  // namespace BalloonIcon

struct ConnectionStateDisplayParts {
    // Whether the window is visible; empty: never.
    std::function<bool()> windowVisible{};
    // Entries of the list of last incoming connections; empty: none.
    std::function<int()> lastInboundCount{};
    // The balloon through the bridge; empty: GF_ShowTrayIconBalloon with the icon "bi_none".
    std::function<void(const QString& title, const QString& text, int32_t iconIndex)> balloon{};
    // Refreshes the identifier and password boxes (SetIDAndPasswordLabels); empty: nothing.
    std::function<void()> refreshIdAndPassword{};
};

class ConnectionStateDisplay {
public:
    // Puts the image and the label (LAB_Status) into StatusBar.
    ConnectionStateDisplay(QStatusBar* StatusBar, ConnectionStateDisplayParts Parts);

    // updateAppState: a state other than the recorded one is recorded and waits to be shown.
    // Main thread.
    void updateAppState(CT_TClientState state);
    // SetFormStatus on the main thread.
    void SetFormStatus(CT_TClientState Status, bool OnlyLabel);
    // UpdateStateLabel: the recorded state at once, whether the window is visible or not.
    void UpdateStateLabel(bool ShowBalloon);
    // Why the link does not come up: shown while disconnected instead of the connection in
    // progress, until the link is up again. Main thread.
    void setLinkProblem(TLinkProblem problem);

    CT_TClientState state() const { return FState; }
    bool updateStatus() const { return FUpdateStatus; }
    bool updateLabelStatus() const { return FUpdateLabelStatus; }
    void setUpdateLabelStatus(bool value) { FUpdateLabelStatus = value; }

    QLabel* label() const { return FLabel; }
    ConnectionStatusImage* image() const { return FImage; }

private:
    void ShowLook(uint32_t color, const QString& text);
    void Balloon(const QString& title, const QString& text, int32_t iconIndex);
    int32_t ConnectedIcon() const;
    void ClearFlags(CT_TClientState shown);
    // The label and balloon text while disconnected.
    QString DisconnectedText() const;

    ConnectionStateDisplayParts FParts;
    QLabel* FLabel = nullptr;
    ConnectionStatusImage* FImage = nullptr;
    std::atomic<CT_TClientState> FState{CT_TClientState::Disconnected};
    std::atomic<bool> FUpdateStatus{false};
    std::atomic<bool> FUpdateLabelStatus{false};
    TLinkProblem FLinkProblem = TLinkProblem::None;
};

// The label texts by the host rule: the default global signalling host is shown without host and
// port, any other with both.
QString ConnectedLabelText();
QString ConnectingLabelText();
