// The printing host of the print-relay tests between two processes: a session component over the
// real library that offers spooled files to the test's client. The test's client is admitted as a
// peer of this host without a stream (printing needs none, and no display is at hand). Driven by
// the commands of peer_helper_loop.h, where
//   start <peer id> <remote full version>   admits the peer (answers "started <0|1>")
// and besides them:
//   print <base64 path>   offers that spooled file to the peer (SendFileToControlPrinter; answers
//                         "print <0|1>")
//   counters              answers "counters <to send> <sending> <jobs in this process's list>"
//   raw <bytes>           sends that many bytes on a data channel of its own, in messages of a
//                         print packet's size, at the channel's own pace (not throttled); answers
//                         "raw <0|1>" once all went
// Events:  sending <status> <progress> <to send> <sending> <job id>   (OnSendingfileToPrint)
// With ZR_HOST_LOG_FOLDER set, the component logs every line into that folder; with
// ZR_X_SOCKET_FOLDER set, this process looks for X servers there only (an empty folder: none).

#include "desktopcontrol/printing/print_relay.h"
#include "platform/desktop_attachment.h"
#include "tests/support/peer_helpers/host_component.h"
#include "tests/support/peer_helpers/raw_channel_send.h"
#include "transport/received_print_document.h"

#include <thread>

namespace {

using namespace peer_helper;

// A print packet's length after its tag: id, three fields, a whole chunk and its MD5.
constexpr int32_t kPrintPacketLength = 18 + 3 + 3 + 6 + kPrintChunkSize + 32;

void ReportSendings(TZRTCDesktopControl& control) {
    control.EditEvents([](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnSendingfileToPrint>([](const control_event::OnSendingfileToPrint& E) {
            Report("sending " + std::to_string(int(E.Status)) + " " + std::to_string(E.Progress) + " " +
                   std::to_string(E.ToSend) + " " + std::to_string(E.Sending) + " " + E.idFile.toStdString());
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZR_X_SOCKET_FOLDER"))
        DesktopAttachment::SetXSocketFolder(qEnvironmentVariable("ZR_X_SOCKET_FOLDER"));
    const auto client = StartHostClient();
    auto control = CreateHostComponent(client);
    ReportSendings(*control);

    const AddPeerCommand admit = [&](const QString& id, const TPeerValues& values, std::istringstream&) {
        return client->AddPeer(id, client->FindEndPoint(), true, values) != nullptr;
    };
    const ExtraCommand extra = [&](const std::string& command, std::istringstream& words, const QString& peer) {
        if (command == "print") {
            std::string path;
            words >> path;
            Report(std::string("print ") + (control->SendFileToControlPrinter(peer, UnbaseText(path)) ? "1" : "0"));
        } else if (command == "counters") {
            Report("counters " + std::to_string(control->FileToPrintTotalToSend()) + " " +
                   std::to_string(control->FileToPrintActualSending()) + " " + std::to_string(control->Printing().Jobs().Count()));
        } else if (command == "raw") {
            int64_t bytes = 0;
            words >> bytes;
            TWebRtcClientVcl::TPeerRef remote;
            client->GetPeer(peer, remote);
            Report(std::string("raw ") + (remote && SendRawAtChannelPace(*client, *remote, bytes, kPrintPacketLength) ? "1" : "0"));
        } else {
            return command == "started";
        }
        return true;
    };
    QString peerId;
    RunCommandsOnMainThread(app, [&](const std::string& line) { return RunCommand(*client, line, peerId, extra, admit); });

    EndHostComponent(control);
    return 0;
}
