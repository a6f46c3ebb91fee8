#include "foundation/clipboard_received.h"

TClipBoardReceived GV_ClipBoardReceived;

void TClipBoardReceived::setClip(const QString& id, const QString& Format, const QString& Text) {
    std::lock_guard lock(FLock);
    FClip = TClip{id, Format, Text};
}

void TClipBoardReceived::Clear() {
    std::lock_guard lock(FLock);
    FClip = TClip{};
}

TClipBoardReceived::TClip TClipBoardReceived::Clip() const {
    std::lock_guard lock(FLock);
    return FClip;
}
