#pragma once
// The receiving side of the print relay between two processes, for the test and the benchmark:
// the helper program (peer_helpers/print_relay_peer_helper.cpp) is a printing host over the real
// library; this process's client, connected to it on 127.0.0.1, is bound to a session component
// of its own once the connection is up, which accepts the host's offers, fetches the documents and
// records what its OnReceiveFileToPrint is told. Neither process looks for X servers: printing
// needs none.

#include "desktopcontrol/printing/print_relay.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "platform/desktop_attachment.h"
#include "tests/support/two_client_harness.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <mutex>
#include <vector>

namespace print_relay_two_process {

using namespace two_clients;

struct Reception {
    QString id;
    QString idFile;
    TFileToPrintStatus status;
    QByteArray document;
};

// What the host's OnSendingfileToPrint was told ("sending" lines of the helper).
struct Sending {
    int status = -1;
    int progress = -1, toSend = -1, sending = -1;
    std::string idFile;
};

class PrintReceiver : public TwoClientHarness {
public:
    ~PrintReceiver() override { Close(); }

    // The helper started and connected, and this side's component bound; false on a failure.
    // The helper's component logs into `hostLogs` when given.
    bool Open(const QString& helper, const QString& hostLogs = QString()) {
        if (!StartAndConnect(helper, hostLogs))
            return false;
        BindComponent();
        return true;
    }

    // Open without the component: what this side's client receives goes to the harness
    // (Received) until BindComponent.
    bool StartAndConnect(const QString& helper, const QString& hostLogs = QString()) {
        if (!NoXServers.isValid() || !Logs.isValid())
            return false;
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        std::map<std::string, std::string> environment{{"ZR_X_SOCKET_FOLDER", NoXServers.path().toStdString()},
                                                       {"DISPLAY", ""}};
        if (!hostLogs.isEmpty())
            environment["ZR_HOST_LOG_FOLDER"] = hostLogs.toStdString();
        if (!StartHarness(helper, environment))
            return false;
        Host = ConnectToHost();
        if (!Host)
            return false;
        Host->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        return true;
    }

    // This side's component ends first (its fetches with it), then the helper and the client:
    // what went wrong on the way, "" when nothing did.
    std::string Close() {
        if (Control) {
            Control->SetClientWebRTC(nullptr);
            // A handler of the library that still holds the component lets it go shortly; the
            // last reference must fall here, where its destruction may wait for its threads.
            for (int i = 0; Control.use_count() > 1 && i < 2000; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(5);
            }
            Control.reset();
        }
        ClientRef.reset();
        Host.reset();
        const std::string problem = StopHarness();
        DesktopAttachment::SetXSocketFolder(QString());
        return problem;
    }

    // The helper offers the file to this side; false when it refused at once.
    bool Print(const QString& path) {
        const size_t from = HelperLines.size();
        Send("print " + Base64(path.toUtf8()));
        return WaitForLine("print ", from) == "print 1";
    }
    // The helper's "counters <to send> <sending> <jobs>"; "" when it did not answer.
    std::string HostCounters() {
        const size_t from = HelperLines.size();
        Send("counters");
        const std::string line = WaitForLine("counters ", from);
        return line.empty() ? "" : line.substr(9);
    }
    // The host's "sending" events so far, in order.
    std::vector<Sending> Sendings() {
        std::vector<Sending> found;
        for (const std::string& line : HelperLines)
            if (line.rfind("sending ", 0) == 0) {
                std::istringstream words(line.substr(8));
                Sending s;
                words >> s.status >> s.progress >> s.toSend >> s.sending >> s.idFile;
                found.push_back(s);
            }
        return found;
    }
    std::vector<Reception> ReceptionsOf(TFileToPrintStatus status) {
        std::lock_guard lock(ReceptionLock);
        std::vector<Reception> found;
        for (const Reception& r : Receptions)
            if (r.status == status)
                found.push_back(r);
        return found;
    }
    // Waits (pumping signalling and this process's events) for `done`.
    template <class Done>
    bool WaitFor(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return RunUntil(std::forward<Done>(done), limit);
    }

    void ClearReceptions() {
        std::lock_guard lock(ReceptionLock);
        Receptions.clear();
    }

    // This side's component takes over the client's events.
    void BindComponent() {
        // The harness owns the client; the component holds it weakly, through this reference.
        ClientRef = std::shared_ptr<TWebRtcClientVcl>(Client.get(), [](TWebRtcClientVcl*) {});
        Control = TZRTCDesktopControl::Create();
        Control->SetID(OwnId);
        Control->SetLogPath(Logs.path() + QLatin1Char('/'));
        Control->SetDebugOn(true);
        Control->SetLogActive(true);
        Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnReceiveFileToPrint>([this](const control_event::OnReceiveFileToPrint& E) {
                std::lock_guard lock(ReceptionLock);
                Receptions.push_back({E.id, E.idFile, E.Status, E.fileToPrint});
            });
        });
        Control->SetClientWebRTC(ClientRef);
    }

    std::shared_ptr<TZRTCDesktopControl> Control;
    std::shared_ptr<TPeer> Host;  // this side's peer for the helper
    QTemporaryDir Logs;           // this side's component logs here

private:

    QTemporaryDir NoXServers;
    std::shared_ptr<TWebRtcClientVcl> ClientRef;
    std::mutex ReceptionLock;  // guards Receptions
    std::vector<Reception> Receptions;
};

}  // namespace print_relay_two_process
