#pragma once
// A viewer that does nothing and answers empty: tests derive from it and override only the calls
// they record or answer.

#include "desktopcontrol/win_viewer_interface.h"

#include <QImage>
#include <QString>

class NullWinViewer : public IWinViewer {
public:
    QString GetID() override { return {}; }
    int32_t DesktopHostHeight() override { return 0; }
    int32_t DesktopHostWidth() override { return 0; }
    int32_t GetStatsFrameWidth() override { return 0; }
    int32_t GetStatsFrameHeight() override { return 0; }
    void SetStatsFrameWidth(int32_t) override {}
    void SetStatsFrameHeight(int32_t) override {}
    void SetReadingStats(bool) override {}
    bool GetReadingStats() override { return false; }
    THostPC GetHostPC() override { return {}; }
    QImage getImage() override { return {}; }
    bool ISChanghingScreen() override { return false; }
    void SetPeer(std::shared_ptr<TPeer>) override {}
    std::shared_ptr<TPeer> GetPeer() override { return nullptr; }
    void SetDesktopUnlocked() override {}
    void DisconnectedByTheHost(TReasonsToDisconnect) override {}
    bool SetDesktop(int32_t, int32_t) override { return false; }
    void SetStatus(ViewerStatus) override {}
    void SendMouseMove(int32_t, int32_t) override {}
    void SendMouseWheel(int32_t, int32_t, int32_t) override {}
    void SendMouseUp(TMouseButton, TShiftState, int32_t, int32_t) override {}
    void SendMouseDown(TMouseButton, TShiftState, int32_t, int32_t) override {}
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
