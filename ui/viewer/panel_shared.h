#pragma once
// What the drawing panel shares with other threads, apart from the widget: the picture and the
// facts it is painted with, the counters the samplers read, and the panel's log. Every fact sits
// in one record under one lock, so a paint, or any reader, takes one consistent snapshot: a
// frame with the desktop size it was kept for, a width and a height of the same change.
//
// Threads: any; no lock is held across a call out (the log has none of its own to hold).

#include "desktopcontrol/viewer_status.h"
#include "foundation/canvas_options.h"
#include "foundation/lazy_component_log.h"
#include "foundation/screen_info_icon.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

struct TPanelFacts {
    ViewerStatus Status = ViewerStatus::Connecting;
    bool Active = true;
    QSize Desktop{0, 0};
    QImage Frame;  // the picture being shown; null without one
    bool PrivacyMode = false;
    bool OnlyViewing = false;
    bool AlphaScreenCursor = false;
    QString CounterMsg;
    QString AttemptMsg;
    TScreenInfoIcon Cursor;
    TZRTC2D2Canvas_Options Options;
    // Counters: frames since the last sample and the last sample's count; the mouse.
    int32_t FramesCounted = 0;
    int32_t FPS = 0;
    bool MouseMoving = false;
    bool MouseMoved = false;
    QPoint MousePrev{0, 0};
    QPoint LastMouse{0, 0};
    // A repaint, an application of the host's pointer, queued to the main thread and not yet run.
    bool RepaintQueued = false;
    bool CursorQueued = false;
};

class TPanelShared {
public:
    TPanelFacts Facts() const {
        std::lock_guard lock(FLock);
        return FFacts;
    }
    // One fact, read or replaced under the lock.
    template <class T>
    T Get(T TPanelFacts::*Fact) const {
        std::lock_guard lock(FLock);
        return FFacts.*Fact;
    }
    template <class T>
    void Set(T TPanelFacts::*Fact, std::type_identity_t<T> Value) {
        std::lock_guard lock(FLock);
        std::swap(FFacts.*Fact, Value);  // the old value goes outside the lock
    }
    // Reads or changes the facts in place under the lock, and returns what Change returns. Change
    // calls nothing outside the record.
    template <class Change>
    decltype(auto) With(Change&& change) {
        std::lock_guard lock(FLock);
        return change(FFacts);
    }
    template <class Reader>
    decltype(auto) Read(Reader&& read) const {
        std::lock_guard lock(FLock);
        return read(std::as_const(FFacts));
    }

    // Kept and counted when the panel is active and the frame not null; false otherwise.
    bool TakeFrame(QImage Frame);
    // A new host desktop size, with the picture of another size dropped in the same step; false
    // for a zero side or the current size. Old is the size replaced.
    bool ChangeDesktop(QSize Desktop, QSize& Old);
    // True once per run of requests until RanQueued: the caller posts the one job that serves them.
    bool QueueRepaint();
    bool QueueCursor();

    // The log, "ZRTC_D2D" in the path set; created the first time it is made active.
    void SetLogPath(const QString& Value) { FLog.SetFolder(Value); }
    void SetLogActive(bool Value) { FLog.SetActive(Value); }
    bool LogActive() const { return FLog.Active(); }
    void SetDebugOn(bool Value) { FLog.SetDebugOn(Value); }
    void WriteLog(const QString& Text, bool Error) const { FLog.Write(Text, Error); }

private:
    mutable std::mutex FLock;  // guards FFacts
    TPanelFacts FFacts;
    LazyComponentLog FLog{QStringLiteral("ZRTC_D2D")};
};
