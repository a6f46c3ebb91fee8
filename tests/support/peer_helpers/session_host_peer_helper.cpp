// The host of the two-process tests: one real-time client over the real library, loaded beside
// this program as the program loads it, bound to a session component that admits the test's
// client as a controller, streams this process's DISPLAY (the test's Xvfb) and runs the cursor
// feed. Driven by the signalling commands of peer_helper_loop.h, where
//   start <peer id> <remote full version> <monitor>   the component's AddPeer: the peer is
//                                                     admitted as a controller and `monitor`
//                                                     streamed (answers "started <0|1>")
// and besides them:
//   reqclose    the component closes the call with the peer (ReqCloseCall)
//   controls    answers "controls <registered controllers> <streaming 0|1>"
//   print <file>  offers the file to the peer's printer (answers "print <0|1>")
//   cliptext <base64 UTF-8>   the host's copied text to the peer, in pieces as the main window
//                             sends it (answers "cliptext <0|1>")
//   cliplong <units>          a copied text of that many "x" the same way (answers "cliplong <0|1>")
//   clipfiles <base64 UTF-8>  the host's copied-files description as a file list (answers
//                             "clipfiles <0|1>")
//   chat <base64 UTF-8>       a chat message to the peer
// Events:  loaded <0|1>   added <id> (OnAddControl)   deleted <id> (OnDeleteControl, with
//          "on-main" when it ran on the main thread)   streaming <0|1> (OnStartStreaming and
//          OnStopStreaming)   clipboard <format> <base64 UTF-8 values> (OnReceiveClipboard)
//          chat <base64 UTF-8 message> (OnReceiveChatMessage)
// With ZR_HOST_LOG_FOLDER set, the component logs every line into that folder.
// Commands run on the main thread, whose event loop also runs what the component hands to it.

#include "tests/support/peer_helpers/host_component.h"

#include <QStringEncoder>

namespace {

using namespace peer_helper;

void ReportComponentEvents(TZRTCDesktopControl& control) {
    control.EditEvents([](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnAddControl>([](const control_event::OnAddControl& E) {
            Report("added " + E.ControlConnected->GetIdRemote().toStdString());
        });
        events.on<control_event::OnDeleteControl>([](const control_event::OnDeleteControl& E) {
            const bool onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            Report("deleted " + E.ControlConnected->GetIdRemote().toStdString() + (onMain ? " on-main" : ""));
        });
        events.on<control_event::OnStartStreaming>(
            [](const control_event::OnStartStreaming&) { Report("streaming 1"); });
        events.on<control_event::OnStopStreaming>([](const control_event::OnStopStreaming&) { Report("streaming 0"); });
        events.on<control_event::OnReceiveClipboard>([](const control_event::OnReceiveClipboard& E) {
            Report("clipboard " + E.ClipbrdFormat.toStdString() + " " + Base64(E.Values.toUtf8()));
        });
        events.on<control_event::OnReceiveChatMessage>(
            [](const control_event::OnReceiveChatMessage& E) { Report("chat " + Base64(E.Msg.toUtf8())); });
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto client = StartHostClient();
    auto control = CreateHostComponent(client);
    ReportComponentEvents(*control);

    QString peerId;
    const AddPeerCommand admit = [&](const QString& id, const TPeerValues& values, std::istringstream& words) {
        int32_t monitor = 0;
        words >> monitor;
        return control->AddPeer(id, client->FindEndPoint(), true, monitor, values, false) != nullptr;
    };
    const ExtraCommand extra = [&](const std::string& command, std::istringstream& words, const QString& peer) {
        if (command == "reqclose") {
            control->ReqCloseCall(peer);
        } else if (command == "viewonly") {
            // The controller keeps watching; its input is dropped from now on.
            if (const auto viewer = control->GetPeer(peer))
                viewer->UpdateInfo([](TPeerInfo& info) { info.OnlyWieving = true; });
            Report("viewonly");
        } else if (command == "print") {
            std::string file;
            words >> file;
            Report(std::string("print ") + (control->SendFileToControlPrinter(peer, QString::fromStdString(file)) ? "1" : "0"));
        } else if (command == "cliptext" || command == "cliplong") {
            std::string value;
            words >> value;
            const QString text = command == "cliptext" ? UnbaseText(value) : QString(std::stoll(value), QLatin1Char('x'));
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            const QByteArray bytes = utf16(text);
            // A long text fills the channel's queue: each piece is given time for a loaded machine.
            Report(command + (control->SecureSendClipboardToPeer(peer, bytes, 60000) ? " 1" : " 0"));
        } else if (command == "clipfiles") {
            std::string value;
            words >> value;
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            uint64_t channel = 0;
            const QByteArray bytes = utf16(UnbaseText(value));
            const bool sent = control->SecureSendPackToPeer(peer, PkT_ClipFile, QString(), channel, false, bytes, 3000);
            Report(std::string("clipfiles ") + (sent ? "1" : "0"));
        } else if (command == "chat") {
            std::string value;
            words >> value;
            control->SendChatMessage(peer, UnbaseText(value));
        } else if (command == "controls") {
            Report("controls " + std::to_string(control->GetControls().Count()) + " " +
                   (control->InStreaming() ? "1" : "0"));
        } else {
            return command == "started";
        }
        return true;
    };
    RunCommandsOnMainThread(app, [&](const std::string& line) { return RunCommand(*client, line, peerId, extra, admit); });

    EndHostComponent(control);
    return 0;
}
