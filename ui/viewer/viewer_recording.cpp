// The viewer's recording operations: starting and stopping a recording of the host's screen, the
// automatic start on a frame, and the quality of the next recording.

#include "ui/viewer/zrtc_win_viewer.h"

#include "desktopcontrol/desktop_control_interface.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "ui/viewer/record_video_thread.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>

void TZRTCWinViewer::SetVideoQuality(TZRTCVideoQualty Value) {
    FVideoQuality = Value;
    const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(Value);
    FSettedFPS = preset.MaxFramerate;
    FSettedBitrate = preset.MaxBitRate;
}

bool TZRTCWinViewer::StartRecording() {
    const QString recordingPath = FRecordingPath;
    if (recordingPath.isEmpty()) {
        WriteLog(QStringLiteral("[StartRecording] :recordin path not setted"), true, false);
        FRecordingProblem = tr("no folder is set for recordings");
        return false;
    }
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control || !control->VideRecorderDLL_Loaded()) {
        WriteLog(QStringLiteral("[StartRecording] :VideRecorderDLL_Loaded not loaded "), true, false);
        FRecordingProblem = tr("the recorder library is not loaded");
        return false;
    }
    if (DesktopHostWidth() <= 0 || DesktopHostHeight() <= 0) {
        WriteLog(QStringLiteral("[StartRecording] :no picture of the host yet"), true, false);
        FRecordingProblem = tr("no picture of the host has arrived yet");
        return false;
    }
    const QString folder = RecordingFolder(recordingPath, FSession.HostId(), Clock::currentDateTime());
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        WriteLog(QStringLiteral("[StartRecording] :setted recording path error ") + folder, true, false);
        FRecordingProblem = tr("the folder %1 cannot be made").arg(folder);
        return false;
    }
    std::lock_guard guard(FRecordingLock);
    // A recording already running goes on: the caller is told it records.
    if (_THRecordVideo)
        return FIsRecording = true;
    _pathLastRecording = folder;
    auto thread = std::make_unique<TTHRecordVideo>([this](const QString& Text) { WriteLog(Text, false, false); });
    thread->SetLogPath(FSession.LogPath());
    thread->SetLogActive(FSession.LogActive());
    thread->SetIdRemoteHost(FSession.HostId());
    thread->SetRecordingPath(recordingPath);
    if (!thread->StartRecording(DesktopHostWidth(), DesktopHostHeight(), FSettedFPS, FSettedBitrate)) {
        thread->StopRecording();
        FRecordingProblem = tr("the recorder refused to start in %1").arg(folder);
        return FIsRecording = false;
    }
    thread->Start();
    _THRecordVideo = std::move(thread);
    FRecordingProblem = QString();
    return FIsRecording = true;
}

QString TZRTCWinViewer::StopRecording() {
    if (!FIsRecording) {
        WriteLog(QStringLiteral("[StopRecording] WinViewer not in recording mode"), false, false);
        return {};
    }
    std::unique_ptr<TTHRecordVideo> thread;
    {
        std::lock_guard guard(FRecordingLock);
        WriteLog(QStringLiteral("[StopRecording] ") + _pathLastRecording, false, false);
        FAutoStartRecording = false;
        FIsRecording = false;
        thread = std::move(_THRecordVideo);
    }
    QString result;
    if (thread) {
        result = thread->StopRecording();
        try {
            thread.reset();
        } catch (...) {
        }
    }
    return result;
}

int64_t TZRTCWinViewer::GetRecordingTime() {
    std::lock_guard guard(FRecordingLock);
    return _THRecordVideo ? _THRecordVideo->RecordingTime() / 1000 : 0;
}

void TZRTCWinViewer::HandFrameToRecording(const QImage& Frame) {
    if (FIsRecording) {
        std::lock_guard guard(FRecordingLock);
        if (_THRecordVideo)
            _THRecordVideo->AppendFrame(Frame);
        return;
    }
    if (!FAutoStartRecording || DesktopHostWidth() <= 0 || DesktopHostHeight() <= 0)
        return;
    bool autoStart = true;
    if (const auto handler = Events().OnAutoStartRecording)
        handler(this, autoStart);
    FAutoStartRecording = false;
    WriteLog(QStringLiteral("[SetFrame] autostart recording "), false, false);
    if (!FIsRecording)
        StartRecording();
}
