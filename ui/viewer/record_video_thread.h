#pragma once
// The recording of one viewer: hands the latest received frame to a recorder of the recorder
// library as soon as it arrives, on a thread of its own that sleeps until a frame or the stop
// wakes it.
//
// Frames are the viewer's immutable frame images, so the recording never reads pixels the panel
// has let go. A frame of another size than the recording's (the host changed its resolution) is
// scaled to the recording's size. Only the latest frame is held: frames that arrive faster than
// the loop turns are not appended.

#include "platform/task_group.h"
#include "ui/viewer/stopwatch.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TVideoRecClass;

// RecordingPath + HostId + "/" + "yyyy-mm" + "/": the folder of a recording started at At.
QString RecordingFolder(const QString& RecordingPath, const QString& HostId, const QDateTime& At);
// "dd-hh_nn_ss.wmv" (24-hour hours): the file name of a recording started at At.
QString RecordingFileName(const QDateTime& At);

class TTHRecordVideo {
public:
    using TLog = std::function<void(const QString& Text)>;

    // Log receives the thread's lines (the viewer's log). Nothing runs before Start.
    explicit TTHRecordVideo(TLog Log);
    // Ends the loop, waits for it, then destroys the recorder.
    ~TTHRecordVideo();
    TTHRecordVideo(const TTHRecordVideo&) = delete;
    TTHRecordVideo& operator=(const TTHRecordVideo&) = delete;

    void SetIdRemoteHost(const QString& Value) { _idRemoteHost = Value; }
    void SetLogPath(const QString& Value) { _LogPath = Value; }
    void SetLogActive(bool Value) { _logActive = Value; }
    void SetRecordingPath(const QString& Value) { _RecordingPath = Value; }

    // Creates the recorder and starts writing the file; false without a host id or when the
    // recorder could not start.
    bool StartRecording(int32_t DesktopHostWidth, int32_t DesktopHostHeight, int32_t Fps, int32_t Bitrate);
    // Starts the loop. Once.
    void Start();
    // Keeps Frame as the latest one. Any thread.
    void AppendFrame(QImage Frame);
    // Finishes the file; the folder of the recording (empty without a recorder).
    QString StopRecording();
    // Milliseconds since the recording started; 0 when not recording. Any thread.
    int64_t RecordingTime() const;

private:
    void Execute();
    void AppendToRecorder(QImage Frame);

    const TLog FLog;
    QString _LogPath, _idRemoteHost, _RecordingPath, _PathlastRecording;
    bool _logActive = false;
    int32_t _DesktopHostWidth = 0, _DesktopHostHeight = 0, _Fps = 0, _Bitrate = 0;
    std::unique_ptr<TVideoRecClass> _HVideoRec;
    TStopwatch _TimerRecording;

    std::atomic<bool> _stopRecording{false};
    std::atomic<bool> FStarted{false};
    std::mutex FLock;  // guards the two below
    std::condition_variable FWake;  // a frame or the stop
    bool _stop = false;
    QImage _frame;  // null when nothing new arrived since the last append
    std::mutex FRecorderLock;  // held while the recorder is called from the loop or the stop
    TaskGroup FThread;  // last: the loop starts once everything it reads exists
};
