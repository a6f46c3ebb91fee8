#pragma once
// A viewer for the drawing panel alone: it records the mouse calls the panel makes and answers the
// host description the test set. Every other operation does nothing.

#include "desktopcontrol/win_viewer_interface.h"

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

class RecordingWinViewer final : public IWinViewer {
public:
    std::vector<RecordedMouseCall> Calls;
    THostPC Host{._device = QStringLiteral("PC")};

    QString GetID() override { return {}; }
    int32_t DesktopHostHeight() override { return 0; }
    int32_t DesktopHostWidth() override { return 0; }
    int32_t GetStatsFrameWidth() override { return 0; }
    int32_t GetStatsFrameHeight() override { return 0; }
    void SetStatsFrameWidth(int32_t) override {}
    void SetStatsFrameHeight(int32_t) override {}
    void SetReadingStats(bool) override {}
    bool GetReadingStats() override { return false; }
    THostPC GetHostPC() override { return Host; }
    QImage getImage() override { return {}; }
    bool ISChanghingScreen() override { return false; }
    void SetPeer(std::shared_ptr<TPeer>) override {}
    std::shared_ptr<TPeer> GetPeer() override { return nullptr; }
    void SetDesktopUnlocked() override {}
    void DisconnectedByTheHost(TReasonsToDisconnect) override {}
    bool SetDesktop(int32_t, int32_t) override { return false; }
    void SetStatus(ViewerStatus) override {}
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
    void SendDoubleClick() override {}
    int64_t GetRecordingTime() override { return 0; }
    int32_t GetConnectionAttempt() override { return 0; }
    void WriteLog(const QString&, bool, bool) override {}
    void TryToReconnetHost(int64_t) override {}
    bool ControlConnectionStatus() override { return false; }
    bool ClosingConnection() override { return false; }
    void SetFileList(const QStringList&) override {}
    QStringList FileList() override { return {}; }
    void RemovedFiles(const QStringList&) override {}
    std::shared_ptr<IDesktopControl> DesktopControl() override { return nullptr; }
    void SetFrame(const TFrameBuffer&) override {}
};
