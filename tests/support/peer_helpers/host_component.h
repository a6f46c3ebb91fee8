// What every host-side helper program of the two-process tests does around its session
// component: the real-time client started and announced, the component bound to it, and the
// orderly end once the command loop is over.
#pragma once

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/cursor_table.h"
#include "foundation/main_thread_call.h"
#include "tests/support/peer_helper_loop.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>

namespace peer_helper {

// The client over the real library, announced with "loaded <0|1>" (`ready` adds the program's own
// conditions), streaming the screen. Call on the main thread once the application exists.
inline std::shared_ptr<TWebRtcClientVcl> StartHostClient(bool ready = true) {
    RunOnMainThreadAndWait([] {});  // prepares the hand-over to this (the main) thread
    UT_LoadOEMCursorList2();        // the standard pointers the cursor feed names
    auto client = std::make_shared<TWebRtcClientVcl>();
    ConnectSignallingEvents(*client);
    Report(std::string("loaded ") + (client->ReadyForConnection() && ready ? "1" : "0"));
    client->SetCameraId(999);  // the screen
    return client;
}

// The component as host "222222222"; with ZR_HOST_LOG_FOLDER set it logs every line there.
inline std::shared_ptr<TZRTCDesktopControl> CreateHostComponent(const std::shared_ptr<TWebRtcClientVcl>& client) {
    auto control = TZRTCDesktopControl::Create();
    control->SetID(QStringLiteral("222222222"));
    control->SetClientWebRTC(client);
    const QString folder = qEnvironmentVariable("ZR_HOST_LOG_FOLDER");
    if (!folder.isEmpty()) {
        control->SetLogPath(folder + QLatin1Char('/'));
        control->SetDebugOn(true);
        control->SetLogActive(true);
    }
    return control;
}

// The "start" command's admission: the peer joins the component as a controller streaming the
// monitor the command names, allowed what `grant` adds to what the command gave.
inline AddPeerCommand AdmitController(TZRTCDesktopControl& control, TWebRtcClientVcl& client,
                                      std::function<void(TPeerValues&)> grant) {
    return [&control, &client, grant](const QString& id, const TPeerValues& given, std::istringstream& words) {
        int32_t monitor = 0;
        words >> monitor;
        TPeerValues values = given;
        grant(values);
        return control.AddPeer(id, client.FindEndPoint(), true, monitor, values, false) != nullptr;
    };
}

// The "version <full version>" command: the version this host sees its controller `peer` at from
// now on, answered with "version <full version>".
inline void SetControllerVersion(TZRTCDesktopControl& control, std::istringstream& words, const QString& peer) {
    int32_t version = 0;
    words >> version;
    if (const auto controller = control.GetPeer(peer))
        controller->UpdateInfo([&](TPeerInfo& info) { info.FullversionRemote = version; });
    Report("version " + std::to_string(version));
}

// Runs the standard commands on the main thread until "quit", the controller admitted by `admit`,
// with "version" (SetControllerVersion) and "started" understood too.
inline void RunControllerHostCommands(QCoreApplication& app, TWebRtcClientVcl& client, TZRTCDesktopControl& control,
                                      const AddPeerCommand& admit) {
    const ExtraCommand extra = [&](const std::string& command, std::istringstream& words, const QString& peer) {
        if (command == "version") {
            SetControllerVersion(control, words, peer);
            return true;
        }
        return command == "started";
    };
    QString peerId;
    RunCommandsOnMainThread(app, [&](const std::string& line) { return RunCommand(client, line, peerId, extra, admit); });
}

// Reports "end <file id> <status>" when a file this host sent has ended (the engine's host event).
inline void ReportSentFileEnds(TZRTCFileTransfer& engine) {
    engine.OnTrasnferFileHostEvent = [](const QString& id, const QString&, int64_t, const QString&, const QString&,
                                        TTRansferType, TZRTCFileTrasnferStatus status, int64_t, int64_t, TFT_Event event,
                                        bool, bool) {
        if (event == TFT_Complete && status != FTS_Verifying && status != FTS_Transferring)
            Report("end " + id.toStdString() + " " + std::to_string(int(status)));
    };
}

// The component goes first, here on the main thread once no worker holds it any more (a close of
// a call still ending, a pass of the feed): the last reference falling on a worker hands the
// destruction to a thread nobody waits for, which this process's exit would cut short in the
// middle of closing X connections. Workers may wait for this thread meanwhile. Then its cursor
// feed is seen to end: the feed holds the client for a pass.
inline void EndHostComponent(std::shared_ptr<TZRTCDesktopControl>& control) {
    const auto pumpWhile = [](const auto& busy) {
        for (int i = 0; busy() && i < 2000; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    };
    pumpWhile([&] { return control.use_count() > 1; });
    const auto feed = control->CursorFeed();
    control.reset();
    pumpWhile([&] { return feed && !feed->IsTerminated(); });
}

}  // namespace peer_helper
