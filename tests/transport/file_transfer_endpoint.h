#pragma once
// This process's side of a two-process file transfer: an engine with its dispatcher behind a
// session component over the harness's real-time client. The harness hands it the client's
// events; the engine's final events are counted on this process's main thread.

#include "tests/support/webrtc_desktop_control.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/zrtc_file_transfer.h"

#include <atomic>
#include <memory>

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
              : FControlOwner(std::make_shared<WebrtcDesktopControl>(Client, OwnId)),
          FControl(*FControlOwner),
          FEngine(std::make_unique<TZRTCFileTransfer>()), FDispatcher(*FEngine, FControl) {
        FEngine->SetTempPath(TempPath);
        LogWhenAsked(*FEngine);
        FEngine->SetDesktopControl(FControlOwner);
        FControl.SetDispatcher(&FDispatcher);
        FEngine->OnFileComplete = [this](const QString&, const QString&, int64_t, const QString&, int32_t,
                                         TZRTCFileTrasnferStatus status, int32_t) {
            if (status == FTS_Completed)
                ++FCompleted;
            else if (status != FTS_Verifying)
                ++FFailed;
        };
    }
    ~FileTransferEndpoint() {
        FControl.SetDispatcher(nullptr);
        FControl.StopDelivery();
        FEngine.reset();
    }

    // One event of the client (as the harness records it): a state goes to the peer, commands,
    // chunk packets and folder listings to the dispatcher.
    void Forward(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) {
        if (!peer)
            return;
        if (event == "state")
            WebrtcDesktopControl::ApplyState(*peer, TWebrtcState(payload.toInt()));
        else if (event == "Data")
            FControl.Received(WebrtcDesktopControl::Kind::Text, peer->GetIdPeer(), payload);
        else if (event == "DataByte")
            FControl.Received(WebrtcDesktopControl::Kind::Chunk, peer->GetIdPeer(), payload);
        else if (event == "FilesToSend")
            FControl.Received(WebrtcDesktopControl::Kind::FileList, peer->GetIdPeer(), "S" + payload);
    }

    TZRTCFileTransfer& Engine() { return *FEngine; }
    int Completed() const { return FCompleted.load(); }
    int Failed() const { return FFailed.load(); }
    void ResetEnds() {
        FCompleted = 0;
        FFailed = 0;
    }

private:
    std::shared_ptr<WebrtcDesktopControl> FControlOwner;  // the engine holds it weakly
    WebrtcDesktopControl& FControl;
    std::unique_ptr<TZRTCFileTransfer> FEngine;
    FileTransferDispatcher FDispatcher;
    std::atomic<int> FCompleted{0};
    std::atomic<int> FFailed{0};
};
