#pragma once
// The display and session changes of the window's own session, handed to the main thread: the
// display's RandR changes (one per burst, from the display-change watch) and logind's session
// changes. What the window does with them is ReactToDisplayChange and ReactToSessionChange.
// Made and destroyed on the main thread.

#include "desktopcontrol/desktop_control_types.h"
#include "platform/session_events.h"
#include "transport/thread_event_queue.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DisplayChangeWatch;

// What a test puts in place of the session's own display and logind, and of the user's answers.
struct WindowEventSeams {
    // Null: logind on the system bus.
    std::unique_ptr<ISessionEvents> sessionEvents{};
    // The display watched; empty: DISPLAY.
    QString displayName{};
    // The monitor list read after a change; empty: the desktop control's.
    std::function<std::vector<ZRTCMonitor>()> monitors{};
    // GF_GetSessionInfo; empty: that routine.
    std::function<void(bool onLogon)> readSessionInfo{};
    // The pipe bridge's close and the end of the process; empty: GF_ClosePipe and AppExit(0).
    std::function<void()> closePipe{};
    std::function<void()> endProcess{};
    // The "@" shortcut's prompt and alias table; empty: MU_AskPassword and the user database.
    std::function<std::optional<QString>()> aliasPrompt{};
    std::function<QString(const QString& alias)> aliasLookUp{};
};

class WindowEvents final : public QObject {
public:
    using DisplayHandler = std::function<void(int32_t width, int32_t height)>;
    using SessionHandler = std::function<void(SessionChange)>;

    // Registers for the changes of session `sessionId` (logged as the window's CreateWnd does) and
    // starts watching displayName; both handlers run on the main thread.
    WindowEvents(std::unique_ptr<ISessionEvents> sessionEvents, uint32_t sessionId, const QString& displayName,
                 DisplayHandler onDisplay, SessionHandler onSession,
                 std::chrono::milliseconds settle = std::chrono::milliseconds(250));
    // Unregisters (logged, forced) and stops the watch; no handler runs after this.
    ~WindowEvents() override;

    bool sessionEventsRegistered() const { return FRegistered; }
    // The display is watched (its server answered); false once it went away.
    bool watchingDisplay() const;

private:
    std::unique_ptr<ISessionEvents> FSessionEvents;
    bool FRegistered = false;
    DisplayHandler FOnDisplay;
    // Carries the watch's changes to the main thread; before the watch, so that it outlives it.
    ThreadEventQueue FToMain;
    std::unique_ptr<DisplayChangeWatch> FWatch;
};
