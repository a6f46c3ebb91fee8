// The second process of the two-client test: one real-time client over the real library, loaded
// beside this program as the program loads it, driven by commands on standard input; what the
// client reports comes out on standard output, one line each. The test carries descriptions and
// candidates between this process and its own client, as the signalling service will.
//
// Commands:  start <peer id> <remote full version>   (activates, adds the peer; again = replace)
//            offer    remote <type> <base64 sdp>    cand <label> <base64 mid> <base64 text>
//            send <kind> <base64 payload>            close    deactivate    quit
//   kinds:   text chat desktop clipboard hdrop icon print files-<type> filesoo-<type> filebytes
//            piece-C piece-E (clipboard pieces)  chunk (on a per-file channel of this peer)
// Events:    loaded <0|1>   started <0|1>   sdp <type> <base64>   cand <label> <base64 mid> <base64>
//            state <TWebrtcState>   event <name> <base64 payload>   sent <kind> <0|1>   removed   closed
//            frame <width> <height> <red> <green> <blue>   (a remote frame as the peer holds it: its
//                                     centre pixel; reported when its size or colour changes)

#include "tests/support/client_event_sink.h"
#include "tests/support/peer_helper_loop.h"
#include "tests/support/remote_frame_summary.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QCoreApplication>
#include <QStringList>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace peer_helper;

// The peer's frame, reported when its size or colour changes.
void ReportRemoteFrame(TWebRtcClientVcl& client, const QString& id) {
    static std::string last;
    const std::string line = RemoteFrameSummary(client, id);
    if (!line.empty() && line != last) {
        last = line;
        Report(line);
    }
}

void ConnectEvents(TWebRtcClientVcl& client) {
    ConnectSignallingEvents(client);
    client.EditEvents([&](TWebRtcClientEvents& events) {
        events.OnRenderFrame = [&client](TWebRtcClientVcl*, bool local, bool, int32_t, const QString& id, int32_t, int32_t) {
            if (!local)
                ReportRemoteFrame(client, id);
        };
    });
    RouteReceivedEvents(client, [](const char* event, const QByteArray& payload, const auto&) {
        Report(std::string("event ") + event + " " + Base64(payload));
    });
}

// One send; a channel that is still opening refuses, so the send is tried again for a while.
bool Send(IPeer& peer, const std::string& kind, const QByteArray& payload, rtc_handle& fileChannel) {
    const auto once = [&]() -> bool {
        if (kind == "text")
            return peer.SendDataToPeer(QString::fromUtf8(payload));
        if (kind == "chat")
            return peer.SendChatMessage(payload);
        if (kind == "desktop")
            return peer.SendDesktopEvent(payload);
        if (kind == "clipboard")
            return peer.SendClipboard(payload);
        if (kind == "hdrop")
            return peer.SendClipboardHDROP(payload);
        if (kind == "icon")
            return peer.SendIconToPeer(payload);
        if (kind == "print")
            return peer.SendFileToPrinter(payload);
        if (kind == "filebytes")
            return peer.SendFileListToPeer(payload);
        if (kind.rfind("files-", 0) == 0)
            return peer.SendFileListToPeer(QString::fromUtf8(payload).split(QLatin1Char('\n')), QChar::fromLatin1(kind.back()));
        if (kind.rfind("filesoo-", 0) == 0)
            return peer.SendFileListToPeerOO(QString::fromUtf8(payload).split(QLatin1Char('\n')), QChar::fromLatin1(kind.back()));
        if (kind == "piece-C" || kind == "piece-E") {
            QString error;
            return peer.SednClipboardEX(payload, kind == "piece-E", error);
        }
        if (kind == "chunk") {
            if (fileChannel == 0) {
                QString label;
                fileChannel = peer.CreateDataChannelOrdered(label, DCP_kVeryLow);
            }
            return peer.SendDataToPeer(payload, fileChannel);
        }
        return false;
    };
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (once())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TWebRtcClientVcl client;
    ConnectEvents(client);
    Report(std::string("loaded ") + (client.ReadyForConnection() ? "1" : "0"));

    QString peerId;
    rtc_handle fileChannel = 0;
    const ExtraCommand extra = [&](const std::string& command, std::istringstream& words, const QString&) {
        if (command == "started") {
            fileChannel = 0;
            return true;
        }
        if (command != "send")
            return false;
        std::string kind, payload;
        words >> kind >> payload;
        TWebRtcClientVcl::TPeerRef peer;
        const bool sent = client.GetPeer(peerId, peer) && Send(*peer, kind, Unbase64(payload), fileChannel);
        Report("sent " + kind + " " + (sent ? "1" : "0"));
        return true;
    };
    for (std::string line; std::getline(std::cin, line);) {
        if (!RunCommand(client, line, peerId, extra))
            break;
    }
    return 0;
}
