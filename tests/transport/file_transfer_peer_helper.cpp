// The second process of the file-transfer tests: one real-time client over the real library with
// a session component bound to it and a file-transfer engine bound to that, playing the host (the
// test's client is its peer, not a controller the component admitted: nothing is streamed). Besides the signalling commands of
// peer_helper_loop.h it takes:
//   send text <base64>                 a text on the command channel (answers "sent text <0|1>")
//   push <base64 paths, "\n"-joined> <base64 destination folder>   prepares a push to the peer
//   version <full version>             the version this side sees its peer at
//   memory                             answers "memory <peak resident KiB>"
//   raw <bytes>                        sends that many bytes in chunk-sized messages on a per-file
//                                      channel at the channel's own pace (not throttled as a push is);
//                                      answers "raw <0|1>"
// and reports "end <file id> <status>" for every file that ends here.
// Commands run on the main thread, which also runs the event loop that carries the engine's events.

#include "tests/support/peak_memory.h"
#include "tests/support/peer_helpers/host_component.h"
#include "tests/support/peer_helpers/raw_channel_send.h"
#include "tests/transport/file_transfer_endpoint.h"
#include "transport/file_chunk_packet.h"
#include "transport/file_push_sender.h"
#include "transport/zrtc_file_transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <future>
#include <iostream>
#include <thread>

namespace {

using namespace peer_helper;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RunOnMainThreadAndWait([] {});  // prepares the hand-over to this (the main) thread
    const auto shared = std::make_shared<TWebRtcClientVcl>();
    TWebRtcClientVcl& client = *shared;
    ConnectSignallingEvents(client);
    Report(std::string("loaded ") + (client.ReadyForConnection() ? "1" : "0"));
    const auto engine = std::make_shared<TZRTCFileTransfer>();
    LogWhenAsked(*engine);
    auto control = CreateHostComponent(shared);
    control->SetFileTransfer(engine);
    ReportSentFileEnds(*engine);

    QString peerId;
    const ExtraCommand extra = [&](const std::string& command, std::istringstream& words, const QString& peer) {
        TWebRtcClientVcl::TPeerRef remote;
        client.GetPeer(peer, remote);
        if (command == "started") {
            if (remote)
                // The test's side controls this one, with file sharing granted at its admission.
                remote->UpdateInfo([&](TPeerInfo& info) {
                    info.PeerType = TPType_Control;
                    info.ShareFiles = true;
                    info.OnlyWieving = false;
                });
        } else if (command == "send") {
            std::string kind, payload;
            words >> kind >> payload;
            // A channel that is still opening refuses; tried again for a while.
            bool sent = false;
            for (int attempt = 0; remote && !sent && attempt < 500; ++attempt) {
                sent = remote->SendDataToPeer(UnbaseText(payload));
                if (!sent)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            Report("sent " + kind + " " + (sent ? "1" : "0"));
        } else if (command == "push") {
            std::string paths, dest;
            words >> paths >> dest;
            engine->StartThreadPrepareToTransferLocalFiles(UnbaseText(paths).split(QLatin1Char('\n')), peer,
                                                          UnbaseText(dest), QStringLiteral("PC"), QStringLiteral("PC"),
                                                          true, false);
        } else if (command == "version") {
            int32_t version = 0;
            words >> version;
            if (remote)
                remote->UpdateInfo([&](TPeerInfo& info) { info.FullversionRemote = version; });
        } else if (command == "raw") {
            int64_t bytes = 0;
            words >> bytes;
            const bool sent = remote && SendRawAtChannelPace(client, *remote, bytes, kFileTransferChunkLength + kChunkPacketHeaderLength);
            Report(std::string("raw ") + (sent ? "1" : "0"));
        } else if (command == "memory") {
            Report("memory " + std::to_string(PeakResidentKiB()));
        } else {
            return false;
        }
        return true;
    };
    RunCommandsOnMainThread(app, [&](const std::string& line) { return RunCommand(client, line, peerId, extra); });
    EndHostComponent(control);
    return 0;
}
