#pragma once
// A viewer for the drawing panel alone: it records the mouse calls the panel makes and answers the
// host description the test set. Every other operation does nothing.

#include "tests/support/null_win_viewer.h"

#include <QImage>
#include <QString>
#include <vector>

struct RecordedMouseCall {
    QString Kind;  // "Down", "Up", "Move", "Wheel"
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Extra = 0;  // the button (0 left, 1 right, 2 middle) or the wheel's delta
    friend bool operator==(const RecordedMouseCall&, const RecordedMouseCall&) = default;
};

class RecordingWinViewer final : public NullWinViewer {
public:
    std::vector<RecordedMouseCall> Calls;
    THostPC Host{._device = QStringLiteral("PC")};

    THostPC GetHostPC() override { return Host; }
    void SendMouseMove(int32_t X, int32_t Y) override { Calls.push_back({QStringLiteral("Move"), X, Y, 0}); }
    void SendMouseWheel(int32_t X, int32_t Y, int32_t Delta) override {
        Calls.push_back({QStringLiteral("Wheel"), X, Y, Delta});
    }
    void SendMouseUp(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
        Calls.push_back({QStringLiteral("Up"), X, Y, int32_t(Button)});
    }
    void SendMouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
        Calls.push_back({QStringLiteral("Down"), X, Y, int32_t(Button)});
    }
};
