#include "ui/viewer/panel_shared.h"

#include <utility>

bool TPanelShared::TakeFrame(QImage Frame) {
    if (Frame.isNull())
        return false;
    QImage replaced;  // released outside the lock
    std::lock_guard lock(FLock);
    if (!FFacts.Active)
        return false;
    ++FFacts.FramesCounted;
    replaced = std::exchange(FFacts.Frame, std::move(Frame));
    return true;
}

bool TPanelShared::ChangeDesktop(QSize Desktop, QSize& Old) {
    std::lock_guard lock(FLock);
    Old = FFacts.Desktop;
    if (Desktop.width() == 0 || Desktop.height() == 0 || Desktop == Old)
        return false;
    // A picture of the old size is dropped until the next frame; one that already has the new
    // size (it overtook the queued size change) stays, or a still host screen would leave the
    // panel empty until its next frame.
    if (FFacts.Frame.size() != Desktop)
        FFacts.Frame = QImage();
    FFacts.Desktop = Desktop;
    return true;
}

bool TPanelShared::QueueRepaint() {
    return With([](TPanelFacts& Facts) { return !std::exchange(Facts.RepaintQueued, true); });
}

bool TPanelShared::QueueCursor() {
    return With([](TPanelFacts& Facts) { return !std::exchange(Facts.CursorQueued, true); });
}

void TPanelShared::SetLogPath(const QString& Value) {
    std::lock_guard lock(FLock);
    FLogPath = Value;
}

void TPanelShared::SetLogActive(bool Value) {
    std::lock_guard lock(FLock);
    if (Value && !FLog)
        FLog = std::make_shared<ZRTC::TTxtFileLog>(FLogPath + QStringLiteral("ZRTC_D2D"), QStringLiteral(".log"), true);
    FLogActive = Value;
}

bool TPanelShared::LogActive() const {
    std::lock_guard lock(FLock);
    return FLogActive;
}

void TPanelShared::SetDebugOn(bool Value) {
    std::lock_guard lock(FLock);
    FDebugOn = Value;
}

void TPanelShared::WriteLog(const QString& Text, bool Error) const {
    std::shared_ptr<ZRTC::TTxtFileLog> log;
    {
        std::lock_guard lock(FLock);
        if (!FLogActive || !(Error || FDebugOn))
            return;
        log = FLog;
    }
    if (log)
        log->Log(Text);
}
