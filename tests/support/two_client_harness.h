#pragma once
// Two real-time clients in two processes over the real library, connected on 127.0.0.1 only: the
// test process holds one, a helper program the other (its command loop: peer_helper_loop.h);
// the harness carries descriptions and candidates between them, as the signalling service will.
//
// Two ways to connect:
//   Connect()        this process offers and is the side that may stream; the helper is a bare
//                    client (peer_helpers/webrtc_client_peer_helper.cpp) or one of the folder's own.
//   ConnectToHost()  the helper is a host: its session component (peer_helpers/
//                    session_host_peer_helper.cpp) admits this process as a controller, streams
//                    its DISPLAY (give it through StartHarness's environment, e.g. an XvfbDisplay)
//                    and offers; this process answers and receives the video ("frame" events,
//                    see remote_frame_summary.h) and the cursor feed's messages ("Data" events).
// What this process's client receives is recorded by event name (client_event_sink.h); the
// helper's lines are kept in HelperLines. Every wait pumps the signalling and is stretched in the
// sanitizer builds. A test program using it is declared with zr_two_process_test (tests/
// CMakeLists.txt), which builds the helper beside the real library and takes the media cores.

#include "foundation/global_vars.h"
#include "tests/support/client_event_sink.h"
#include "tests/support/helper_signal_line.h"
#include "tests/support/line_child_process.h"
#include "tests/support/poll_until.h"
#include "tests/support/remote_frame_summary.h"
#include "tests/support/sanitizer_slowdown.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace two_clients {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QString HelperId = QStringLiteral("222222222");  // the helper as this process knows it
const QString OwnId = QStringLiteral("111111111");     // this process as the helper knows it

inline std::string Base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }
inline QByteArray Unbase64(const std::string& text) { return QByteArray::fromBase64(QByteArray::fromStdString(text)); }

class TwoClientHarness {
public:
    virtual ~TwoClientHarness() = default;

    // Starts this process's client and the helper program `helper`, which lives beside the real
    // library, as the program does; `environment` is laid over this process's for the helper.
    // False when either cannot run.
    bool StartHarness(const QString& helper, const std::map<std::string, std::string>& environment = {}) {
        const QString bin = QFileInfo(helper).absolutePath();
        qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
        // Stretched in the sanitizer builds: a peer that is merely slow there must not look vanished.
        qputenv("ZRQUOL_KEEPALIVE_MS", QByteArray::fromStdString(SanitizerScaledKeepAlive(100, 600, 1200)));
        RtcLibraryFolder = bin;
        Client = std::make_unique<TWebRtcClientVcl>();
        if (!Client->ReadyForConnection())
            return false;
        ConnectEvents();

        // The helper's standard error stays this process's.
        Helper = std::make_unique<LineChildProcess>(QFile::encodeName(helper).toStdString(), environment);
        return Helper->pid() > 0 && WaitForLine("loaded ") == "loaded 1";
    }

    // Ends the helper and this process's client; what went wrong on the way, "" when nothing did.
    std::string StopHarness() {
        std::string problem;
        if (Helper && !Helper->exited()) {
            Send("quit");
            const int code = Helper->finish(SanitizerScaled(15s));
            if (!Helper->exited()) {
                problem = "the helper did not leave after quit";
                Helper->kill();  // our own child, by its pid
            } else if (code != 0) {
                // The helper runs under this process's sanitizer options: a leak or fault it
                // reports as it leaves fails the test, as it would in this process (-1: it died
                // of a signal).
                problem = "the helper ended with " + std::to_string(code);
            }
        }
        Helper.reset();
        Client.reset();
        RtcLibraryFolder = QString();
        return problem;
    }

    void ConnectEvents() {
        // Signalling for the helper: queued from the library's threads, written by the test's.
        Client->EditEvents([&](TWebRtcClientEvents& events) {
            events.OnSdpCreateSuccess = [this](const auto&, const QString& type, const QString& sdp) {
                Queue("remote " + type.toStdString() + " " + Base64(sdp.toUtf8()));
            };
            events.OnIceCandidate = [this](const auto&, int label, const QString& mid, const QString& text) {
                Queue("cand " + std::to_string(label) + " " + Base64(mid.toUtf8()) + " " + Base64(text.toUtf8()));
            };
            events.OnStatusChanged = [this](const auto& peer, TWebrtcState state) {
                Record("state", QByteArray::number(int(state)), peer);
            };
            events.OnRemoveRemoteStream = [this](const auto& peer) { Record("removed", {}, peer); };
            // The client as the event gives it: the member is let go on the test's thread.
            events.OnRenderFrame = [this](TWebRtcClientVcl* client, bool local, bool, int32_t, const QString& id, int32_t,
                                          int32_t) {
                if (!local && client)
                    RecordFrame(*client, id);
            };
        });
        RouteReceivedEvents(*Client, [this](const char* event, const QByteArray& payload, const auto& peer) {
            Record(event, payload, peer);
        });
    }

    // --- The harness -------------------------------------------------------------------------
    void Queue(const std::string& line) {
        std::lock_guard lock(Lock);
        Outgoing.push_back(line);
    }
    void Record(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) {
        if (KeepChunkPayloads || event != "DataByte") {
            std::lock_guard lock(Lock);
            Events.push_back({event, payload, peer});
        }
        Received(event, payload, peer);
    }
    // A remote frame is recorded as "frame" when what it shows changed (remote_frame_summary.h).
    void RecordFrame(TWebRtcClientVcl& client, const QString& id) {
        const std::string summary = RemoteFrameSummary(client, id);
        {
            std::lock_guard lock(Lock);
            if (summary.empty() || summary == LastFrame)
                return;
            LastFrame = summary;
        }
        TWebRtcClientVcl::TPeerRef peer;
        client.GetPeer(id, peer);
        Record("frame", QByteArray::fromStdString(summary), peer);
    }
    // Every event of this process's client, on the library's thread, after it was recorded.
    virtual void Received(const std::string&, const QByteArray&, const TWebRtcClientVcl::TPeerRef&) {}
    void Send(const std::string& line) {
        if (Helper)
            Helper->send(line);
    }

    // Moves signalling both ways and collects the helper's lines for a short while.
    void Pump(std::chrono::milliseconds wait = 20ms) {
        std::deque<std::string> outgoing;
        {
            std::lock_guard lock(Lock);
            outgoing.swap(Outgoing);
        }
        for (const std::string& line : outgoing)
            Send(line);
        if (!Helper)
            return;
        for (const std::string& read : Helper->linesAfter(HelperLines.size(), wait)) {
            const std::string line = QByteArray::fromStdString(read).trimmed().toStdString();
            HelperLines.push_back(line);
            const std::optional<HelperSignal> signal = ReadHelperSignal(line);
            if (!signal)
                continue;
            const QString type = QString::fromStdString(signal->type);
            if (signal->description && signal->type == "offer")  // from a host helper: this side answers
                Client->CreateAnswer(HelperId, type, QString::fromUtf8(signal->sdp));
            else if (signal->description)
                Client->SetAndReorderRemoteSDP(HelperId, type, QString::fromUtf8(signal->sdp));
            else
                Client->AddIceCandidate(HelperId, QString::fromUtf8(signal->mid), QString::fromStdString(signal->label),
                                        QString::fromUtf8(signal->candidate));
        }
    }

    // The timeout is the normal build's; the sanitizer builds stretch it.
    template <class Predicate>
    bool PumpUntil(Predicate done, std::chrono::milliseconds timeout = 20s) {
        return PollUntil(done, [this] { Pump(); }, SanitizerScaled(timeout));
    }

    // PumpUntil that also runs this process's queued events (an engine's events, for one).
    template <class Predicate>
    bool RunUntil(Predicate done, std::chrono::milliseconds timeout) {
        return PumpUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }

    // The first helper line from index `from` on that starts with prefix; "" on timeout.
    std::string WaitForLine(const std::string& prefix, size_t from = 0) {
        std::string found;
        PumpUntil([&] {
            for (size_t i = from; i < HelperLines.size(); ++i)
                if (HelperLines[i].rfind(prefix, 0) == 0) {
                    found = HelperLines[i];
                    return true;
                }
            return false;
        });
        return found;
    }

    // Payloads of that event so far, in arrival order.
    std::vector<QByteArray> Payloads(const std::string& event) {
        std::lock_guard lock(Lock);
        std::vector<QByteArray> payloads;
        for (const auto& recorded : Events)
            if (recorded.Name == event)
                payloads.push_back(recorded.Payload);
        return payloads;
    }
    bool Connected(const std::shared_ptr<IPeer>& peer) {
        std::lock_guard lock(Lock);
        for (const auto& recorded : Events)
            if (recorded.Name == "state" && recorded.Peer == peer &&
                (recorded.Payload == QByteArray::number(int(TWebrtcState::CONNECTED)) ||
                 recorded.Payload == QByteArray::number(int(TWebrtcState::COMPLETED))))
                return true;
        return false;
    }

    // Both clients active, each with the other as its peer; this side offers.
    std::shared_ptr<TPeer> Connect(int32_t helperVersion = 40504004) {
        if (!Client->Active())
            Client->SetActive(true);
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = helperVersion;
        auto peer = std::dynamic_pointer_cast<TPeer>(Client->AddPeer(HelperId, Client->FindEndPoint(), true, values));
        if (!peer)
            return nullptr;
        const size_t from = HelperLines.size();
        Send("start " + OwnId.toStdString() + " 40800001");
        if (WaitForLine("started ", from) != "started 1")
            return nullptr;
        OfferAt = std::chrono::steady_clock::now();
        Client->CreateOffer(HelperId);
        if (!PumpUntil([&] { return Connected(peer); }))
            return nullptr;
        // Ready when a text from the helper arrives: its channels are open.
        const size_t before = Payloads("Data").size();
        if (!HelperSends("text", "ready") || !PumpUntil([&] { return Payloads("Data").size() > before; }))
            return nullptr;
        return peer;
    }

    // The helper is a host (session_host_peer_helper.cpp): this side adds it as its peer, the
    // helper's session component admits this side as a controller streaming `monitor`, and the
    // helper offers. The peer once connected, else null.
    std::shared_ptr<TPeer> ConnectToHost(int32_t monitor = 0, int32_t helperVersion = 40800001) {
        if (!Client->Active())
            Client->SetActive(true);
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = helperVersion;
        auto peer = std::dynamic_pointer_cast<TPeer>(Client->AddPeer(HelperId, Client->FindEndPoint(), false, values));
        if (!peer)
            return nullptr;
        const size_t from = HelperLines.size();
        Send("start " + OwnId.toStdString() + " 40800001 " + std::to_string(monitor));
        if (WaitForLine("started ", from) != "started 1")
            return nullptr;
        Send("offer");
        if (!PumpUntil([&] { return Connected(peer); }))
            return nullptr;
        return peer;
    }

    // Whether a "Data" text starting with `prefix` arrived, from the `after`-th one on.
    bool ReceivedText(const QString& prefix, size_t after = 0) {
        const std::vector<QByteArray> texts = Payloads("Data");
        for (size_t i = after; i < texts.size(); ++i)
            if (QString::fromUtf8(texts[i]).startsWith(prefix))
                return true;
        return false;
    }

    bool HelperSends(const std::string& kind, const QByteArray& payload) {
        const size_t from = HelperLines.size();
        Send("send " + kind + " " + Base64(payload));
        return WaitForLine("sent " + kind + " ", from) == "sent " + kind + " 1";
    }

    struct RecordedEvent {
        std::string Name;
        QByteArray Payload;
        TWebRtcClientVcl::TPeerRef Peer;
    };
    // False where gigabytes of chunks pass: they are handed on (Received), not kept.
    bool KeepChunkPayloads = true;
    std::unique_ptr<TWebRtcClientVcl> Client;
    std::unique_ptr<LineChildProcess> Helper;
    // When Connect() sent its offer: both clients were active by then.
    std::chrono::steady_clock::time_point OfferAt{};
    std::vector<std::string> HelperLines;
    std::mutex Lock;  // guards Outgoing and Events
    std::deque<std::string> Outgoing;
    std::vector<RecordedEvent> Events;
    std::string LastFrame;  // under Lock
};

}  // namespace two_clients
