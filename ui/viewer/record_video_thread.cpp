#include "ui/viewer/record_video_thread.h"

#include "desktopcontrol/video_rec_class.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"

#include <QFile>
#include <chrono>

QString RecordingFolder(const QString& RecordingPath, const QString& HostId, const QDateTime& At) {
    return RecordingPath + HostId + QLatin1Char('/') + At.toString(QStringLiteral("yyyy-MM")) + QLatin1Char('/');
}

QString RecordingFileName(const QDateTime& At) {
    return At.toString(QStringLiteral("dd-HH_mm_ss")) + QStringLiteral(".wmv");
}

TTHRecordVideo::TTHRecordVideo(TLog Log) : FLog(std::move(Log)) {}

TTHRecordVideo::~TTHRecordVideo() {
    {
        std::lock_guard guard(FLock);
        _stop = true;
    }
    FWake.notify_all();
    FThread.StopAndWait();
    try {
        _HVideoRec.reset();
    } catch (...) {
        FLog(QStringLiteral("[TTHRecordVideo.Destroy] EX ") + CurrentExceptionText());
    }
}

bool TTHRecordVideo::StartRecording(int32_t DesktopHostWidth, int32_t DesktopHostHeight, int32_t Fps,
                                    int32_t Bitrate) {
    if (_idRemoteHost.isEmpty())
        return false;
    try {
        _DesktopHostWidth = DesktopHostWidth;
        _DesktopHostHeight = DesktopHostHeight;
        _Fps = Fps;
        _Bitrate = Bitrate;
        const QDateTime now = Clock::currentDateTime();
        _PathlastRecording = RecordingFolder(_RecordingPath, _idRemoteHost, now);
        const QString fileName = _PathlastRecording + RecordingFileName(now);
        _HVideoRec = std::make_unique<TVideoRecClass>(_LogPath, _logActive);
        FLog(QStringLiteral("[TTHRecordVideo.StartRecording] :StartRecordingVideo ") + QString::number(DesktopHostWidth) +
             QStringLiteral("x") + QString::number(DesktopHostHeight) + QStringLiteral("  fps:") + QString::number(Fps) +
             QStringLiteral("  Bitrate:") + QString::number(Bitrate));
        // Linux file names are bytes: the program's names are UTF-8.
        const QByteArray name = QFile::encodeName(fileName);
        // A recorder that did not start would leave the viewer recording nothing: say so.
        if (_HVideoRec->StartRecordingVideo(name.constData(), DesktopHostWidth, DesktopHostHeight, Fps, Bitrate) != 0) {
            FLog(QStringLiteral("[TTHRecordVideo.StartRecording] EX StartRecordingVideo failed for ") + fileName);
            return false;
        }
        _TimerRecording.Reset();
        _TimerRecording.Start();
        FLog(QStringLiteral("[TTHRecordVideo.StartRecording] : isRecording "));
        return true;
    } catch (...) {
        FLog(QStringLiteral("[TTHRecordVideo.StartRecording] EX ") + CurrentExceptionText());
        return false;
    }
}

void TTHRecordVideo::Start() {
    if (!FStarted.exchange(true))
        FThread.Launch([this](std::stop_token) { Execute(); });
}

void TTHRecordVideo::AppendFrame(QImage Frame) {
    {
        std::lock_guard guard(FLock);
        _frame = std::move(Frame);
    }
    FWake.notify_one();
}

void TTHRecordVideo::Execute() {
    for (;;) {
        QImage frame;
        {
            std::unique_lock lock(FLock);
            // The recorder is made before the loop starts; a stopped recording takes no frame again.
            FWake.wait(lock, [this] { return _stop || (!_stopRecording && !_frame.isNull() && _HVideoRec); });
            if (_stop)
                return;
            frame = std::move(_frame);
            _frame = QImage();
        }
        // The stop takes this lock after raising its flag: nothing is appended after it.
        std::lock_guard recorder(FRecorderLock);
        if (!_stopRecording)
            AppendToRecorder(std::move(frame));
    }
}

// The recorder reads exactly the recording's width x height x 4 bytes.
void TTHRecordVideo::AppendToRecorder(QImage Frame) {
    if (Frame.width() != _DesktopHostWidth || Frame.height() != _DesktopHostHeight)
        Frame = Frame.scaled(_DesktopHostWidth, _DesktopHostHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (Frame.format() != QImage::Format_RGB32 && Frame.format() != QImage::Format_ARGB32)
        Frame = Frame.convertToFormat(QImage::Format_RGB32);
    if (Frame.isNull() || Frame.bytesPerLine() != qsizetype(_DesktopHostWidth) * 4)
        return;
    _HVideoRec->AppendFrame(Frame.constBits());
}

QString TTHRecordVideo::StopRecording() {
    _TimerRecording.Reset();
    QString result;
    if (_HVideoRec) {
        _stopRecording = true;
        // Waits for an append in progress: nothing reaches the recorder after its stop.
        std::lock_guard recorder(FRecorderLock);
        try {
            FLog(QStringLiteral("[TTHRecordVideo.StopRecording] StopRecordingVideo"));
            _HVideoRec->StopRecordingVideo();
            FLog(QStringLiteral("[TTHRecordVideo.StopRecording] set result path"));
        } catch (...) {
            FLog(QStringLiteral("[TTHRecordVideo.StopRecording] EX: ") + CurrentExceptionText());
        }
        result = _PathlastRecording;
    }
    {
        std::lock_guard guard(FLock);
        _stop = true;
    }
    FWake.notify_all();
    return result;
}

int64_t TTHRecordVideo::RecordingTime() const {
    return _TimerRecording.IsRunning() ? _TimerRecording.ElapsedMilliseconds() : 0;
}
