#pragma once
// This process's side of a two-process file transfer: a session component over the harness's
// real-time client, with an engine bound to it, as the program has them. The harness keeps the
// client's events (it records them) and hands each to Forward, which calls the component's own
// handler of that event: commands, chunk packets and file lists take the component's routes to
// the engine, on the thread that delivered them. The engine's final events are counted on this
// process's main thread. Create and destroy on the main thread.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>

// With ZR_TRANSFER_LOG set to a folder, the engine writes its transfer log there in debug mode.
inline void LogWhenAsked(TZRTCFileTransfer& engine) {
    const QString folder = qEnvironmentVariable("ZR_TRANSFER_LOG");
    if (folder.isEmpty())
        return;
    engine.SetLogPath(folder + QLatin1Char('/'));
    engine.SetDebugOn(true);
    engine.SetLogActive(true);
}

class FileTransferEndpoint {
public:
    FileTransferEndpoint(TWebRtcClientVcl& Client, const QString& OwnId, const QString& TempPath)
        // The harness owns the client: the component gets a reference that owns nothing.
        : FClient(&Client, [](TWebRtcClientVcl*) {}), FEngine(std::make_shared<TZRTCFileTransfer>()) {
        RunOnMainThreadAndWait([] {});  // prepares the hand-over to this (the main) thread
        FEngine->SetTempPath(TempPath);
        LogWhenAsked(*FEngine);
        FEngine->OnFileComplete = [this](const QString&, const QString&, int64_t, const QString&, int32_t,
                                         TZRTCFileTrasnferStatus status, int32_t) {
            if (status == FTS_Completed)
                ++FCompleted;
            else if (status != FTS_Verifying)
                ++FFailed;
        };
        FControl = TZRTCDesktopControl::Create();
        FControl->SetID(OwnId);
        // Binding takes the client's events; the harness's are put back, and reach the component
        // through Forward.
        TWebRtcClientEvents harness;
        Client.EditEvents([&](TWebRtcClientEvents& events) { harness = events; });
        FControl->SetClientWebRTC(FClient);
        Client.EditEvents([&](TWebRtcClientEvents& events) { events = harness; });
        FControl->SetFileTransfer(FEngine);
    }
    // The component goes first, on this (the main) thread once no delivery holds it (a delivery
    // still running is let finish; the caller stopped handing it events); then the engine.
    ~FileTransferEndpoint() {
        for (int i = 0; FControl.use_count() > 1 && i < 2000; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        FControl.reset();
        FEngine.reset();
    }

    // One event of the client as the harness records it (client_event_sink.h), to the component's
    // handler of that event.
    void Forward(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) {
        if (!peer)
            return;
        TZRTCDesktopControl& control = *FControl;
        if (event == "state")
            control.ClientWebRTCStatusChanged(peer, TWebrtcState(payload.toInt()));
        else if (event == "Data")
            control.ClientWebRTCReceiveData(peer, QString::fromUtf8(payload));
        else if (event == "DataByte")
            control.ClientWebRTCReceiveDataByte(peer, payload);
        else if (event == "FilesToSend")
            control.ClientWebRTCReceiveFilesToSend(peer, payload);
        else if (event == "FilesList")
            control.ClientWebRTCReceiveFilesList(peer, payload);
        else if (event == "DesktopEvent")
            control.ClientWebRTCReceiveDesktopEvent(peer, payload);
        else if (event == "FilesToDelete")
            control.ClientWebRTCReceiveFilesToDelete(peer, payload);
        else if (event == "FilesDeleted")
            control.ClientWebRTCReceiveFilesDeleted(peer, payload);
        else if (event == "FilesListFOO" && payload.size() >= 2)  // "<type>|<list>"
            control.ClientWebRTCReceiveFilesListFOO(peer, QLatin1Char(payload.at(0)), payload.mid(2));
    }

    TZRTCDesktopControl& Control() { return *FControl; }
    TZRTCFileTransfer& Engine() { return *FEngine; }
    int Completed() const { return FCompleted.load(); }
    int Failed() const { return FFailed.load(); }
    void ResetEnds() {
        FCompleted = 0;
        FFailed = 0;
    }

private:
    std::shared_ptr<TWebRtcClientVcl> FClient;
    std::shared_ptr<TZRTCFileTransfer> FEngine;  // the component holds it weakly
    std::shared_ptr<TZRTCDesktopControl> FControl;
    std::atomic<int> FCompleted{0};
    std::atomic<int> FFailed{0};
};
