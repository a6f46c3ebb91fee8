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

