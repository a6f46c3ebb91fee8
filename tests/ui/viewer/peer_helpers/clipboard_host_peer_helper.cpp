// The host of the viewer's clipboard tests between two processes: a session component over the
// real library, streaming this process's DISPLAY (the test's Xvfb), that admits the test's client
// as a controller sharing its clipboard. Driven by the commands of peer_helper_loop.h, where
//   start <peer id> <remote full version> <monitor>   admits the peer (answers "started <0|1>")
// and besides them:
//   version <full version>   the version this host sees its controller at from now on (answers
//                            "version <full version>"): it decides how a clipboard text is read
// Events:  clipboard <format> <base64 of the value's UTF-8>   the component's OnReceiveClipboard
// With ZR_HOST_LOG_FOLDER set, the component logs every line into that folder.

#include "tests/support/peer_helpers/host_component.h"

using namespace peer_helper;

namespace {

void ReportReceivedClipboards(TZRTCDesktopControl& control) {
    control.EditEvents([](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnReceiveClipboard>([](const control_event::OnReceiveClipboard& E) {
            Report("clipboard " + E.ClipbrdFormat.toStdString() + " " + E.Values.toUtf8().toBase64().toStdString());
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto client = StartHostClient();
    auto control = CreateHostComponent(client);
    ReportReceivedClipboards(*control);

    const AddPeerCommand admit =
        AdmitController(*control, *client, [](TPeerValues& values) { values.ShareClipboard = true; });
    RunControllerHostCommands(app, *client, *control, admit);

    EndHostComponent(control);
    return 0;
}
