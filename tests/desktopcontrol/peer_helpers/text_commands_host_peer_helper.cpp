// The host of the text-command tests between two processes: a session component over the real
// library, on a Qt GUI application of this process's DISPLAY (the test's Xvfb), so that the host's
// clipboard is the display's own. The test's client is admitted as a controller with every right
// and the chosen monitor streamed. Driven by the commands of peer_helper_loop.h, where
//   start <peer id> <remote full version> <monitor>   admits the peer (answers "started <0|1>")
// and besides them:
//   clip <base64 UTF-8>   puts the text on the display's clipboard (answers "clip 1")
// Events:  monitor <n>   the component's OnActiveMonitorChange
// With ZR_HOST_LOG_FOLDER set, the component logs every line into that folder.

#include "tests/support/peer_helpers/host_component.h"
#include "ui/clipboard_qt.h"

#include <QGuiApplication>

using namespace peer_helper;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::shared_ptr<IClipboard> clipboard = GF_ProgramClipboard();
    const auto client = StartHostClient(clipboard != nullptr);
    auto control = CreateHostComponent(client);
    control->EditEvents([](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnActiveMonitorChange>([](const control_event::OnActiveMonitorChange& E) {
            Report("monitor " + std::to_string(E.ActiveMonitor));
        });
    });

    const AddPeerCommand admit = [&](const QString& id, const TPeerValues& given, std::istringstream& words) {
        int32_t monitor = 0;
        words >> monitor;
        TPeerValues values = given;
        values.ShareClipboard = true;
        values.ShareFiles = true;
        values.PrivateMode = true;
        return control->AddPeer(id, client->FindEndPoint(), true, monitor, values, false) != nullptr;
    };
    const ExtraCommand extra = [&](const std::string& command, std::istringstream& words, const QString&) {
        if (command == "clip") {
            std::string text;
            words >> text;
            clipboard->SetText(QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(text))));
            Report("clip 1");
            return true;
        }
        return command == "started";
    };
    QString peerId;
    RunCommandsOnMainThread(app, [&](const std::string& line) { return RunCommand(*client, line, peerId, extra, admit); });

    EndHostComponent(control);
    return 0;
}
