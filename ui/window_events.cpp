#include "ui/window_events.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "platform/display_change_watch.h"

WindowEvents::WindowEvents(std::unique_ptr<ISessionEvents> sessionEvents, uint32_t sessionId,
                           const QString& displayName, DisplayHandler onDisplay, SessionHandler onSession,
                           std::chrono::milliseconds settle)
    : FSessionEvents(sessionEvents ? std::move(sessionEvents) : ISessionEvents::create()),
      FOnDisplay(std::move(onDisplay)) {
    GF_WriteLog(QStringLiteral("[CreateWnd]  "), false);
    FRegistered = FSessionEvents->registerFor(sessionId, std::move(onSession));
    if (FRegistered)
        GF_WriteLog(QStringLiteral("[CreateWnd] WTSRegisterSessionNotification ok  "), false);
    else
        GF_WriteLog(QStringLiteral("[CreateWnd] WTSRegisterSessionNotification err : ") + FSessionEvents->errorText(),
                    false);
    // The watch tells on its own thread; the change is handed to the main thread, and a change
    // still queued when this object goes is dropped with it.
    FWatch = std::make_unique<DisplayChangeWatch>(
        displayName,
        [this](int width, int height) { FToMain.Post([this, width, height] { FOnDisplay(width, height); }); },
        settle);
}

WindowEvents::~WindowEvents() {
    GF_WriteLog(QStringLiteral("[DestroyWnd] Handle=%1 -> Unregister WTS")
                    .arg(quintptr(this), int(sizeof(quintptr) * 2), 16, QLatin1Char('0')),
                true);
    try {
        FSessionEvents->unregister();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[DestroyWnd] Unregister EX: ") + CurrentExceptionText(), true);
    }
    // Joined here, before the handler it calls goes.
    FWatch.reset();
}

bool WindowEvents::watchingDisplay() const { return FWatch && FWatch->watching(); }
