// A hostile host against a controller, over the real library between two processes: this process
// is the controller (a session component with its engine, input going to this process's Xvfb),
// the helper a bare client that this side called as its host and that sends whatever a hostile
// program would. Whatever it writes about rights, a host neither drives the controller's desktop
// nor reads, lists or deletes its files; it fetches only what the controller's user offered it.

#include "foundation/wire_path.h"
#include "platform/desktop_attachment.h"
#include "tests/support/file_helpers.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/x_command.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/xvfb_display.h"
#include "tests/transport/file_transfer_endpoint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace two_clients;

class HostileHostBetweenProcesses : public ::testing::Test, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Sockets.isValid());
        ASSERT_TRUE(Xvfb.started());
        // The component's input goes to this test's display, the only one its worker can find.
        SavedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", Xvfb.name().toLocal8Bit());
        const QString socket = QStringLiteral("X%1").arg(Xvfb.number());
        ASSERT_TRUE(QFile::link(QStringLiteral("/tmp/.X11-unix/") + socket, Sockets.filePath(socket)));
        DesktopAttachment::SetXSocketFolder(Sockets.path());
        ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
        ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                                         QStringLiteral("600"), QStringLiteral("300")}));

        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_CLIENT_PEER_HELPER)));
        {
            auto endpoint = std::make_unique<FileTransferEndpoint>(*Client, OwnId, Dir.filePath(QStringLiteral("temp/")));
            endpoint->Control().EditEvents([this](TZRTCDesktopControlEvents& events) {
                events.on<control_event::OnPeerEvent>([this](const control_event::OnPeerEvent& E) {
                    if (E.EventType == TPerrEvent::TPE_DeskEvent)
                        ++DesktopContacts;
                });
            });
            std::lock_guard lock(EndpointLock);
            Endpoint = std::move(endpoint);
        }
        // This side called the helper: it is this side's host, admitted as nothing else.
        Host = ConnectToHost(0);
        ASSERT_TRUE(Host);
        ASSERT_EQ(Host->GetPeerType(), TPType_Host);
    }
    void TearDown() override {
        std::unique_ptr<FileTransferEndpoint> ending;
        {
            std::lock_guard lock(EndpointLock);
            ending = std::move(Endpoint);
        }
        ending.reset();
        Host.reset();
        EXPECT_EQ(StopHarness(), "");
        DesktopAttachment::SetXSocketFolder(QString());
        qputenv("DISPLAY", SavedDisplay);
    }
    void Received(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) override {
        std::lock_guard lock(EndpointLock);
        if (Endpoint)
            Endpoint->Forward(event, payload, peer);
    }

    // One message of the host, handled by the component before this returns. A desktop event
    // raises the contact event of its own kind; after a text the host's liveness probe follows on
    // the same channel, and once the controller's answer is back, the text before it was handled.
    void HostSendsAndIsHandled(const std::string& kind, const QByteArray& payload) {
        if (kind == "desktop") {
            const int before = DesktopContacts.load();
            ASSERT_TRUE(HelperSends(kind, payload)) << payload.toStdString();
            ASSERT_TRUE(RunUntil([&] { return DesktopContacts.load() > before; }, 20s));
            return;
        }
        const int before = Answers("|IAMAL|");
        ASSERT_TRUE(HelperSends(kind, payload)) << payload.toStdString();
        ASSERT_TRUE(HelperSends("text", "|ARUAL|"));
        ASSERT_TRUE(RunUntil([&] { return Answers("|IAMAL|") > before; }, 20s)) << payload.toStdString();
    }
    int Answers(const QByteArray& text) {
        int count = 0;
        for (const QByteArray& payload : HostReceived())
            count += payload == text ? 1 : 0;
        return count;
    }
    // Everything the helper's client received from this side, decoded.
    QList<QByteArray> HostReceived() {
        QList<QByteArray> payloads;
        for (const std::string& line : HelperLines) {
            if (line.rfind("event ", 0) != 0)
                continue;
            const size_t blank = line.find(' ', 6);
            if (blank != std::string::npos)
                payloads.append(Unbase64(line.substr(blank + 1)));
        }
        return payloads;
    }
    bool HostReceivedMention(const QByteArray& needle) {
        for (const QByteArray& payload : HostReceived())
            if (payload.contains(needle) || QString::fromUtf8(payload).contains(QString::fromUtf8(needle)))
                return true;
        return false;
    }

    QTemporaryDir Dir;
    QTemporaryDir Sockets;
    XvfbDisplay Xvfb{640, 360};
    QByteArray SavedDisplay;
    std::mutex EndpointLock;  // guards Endpoint against the library's threads
    std::unique_ptr<FileTransferEndpoint> Endpoint;
    std::shared_ptr<TPeer> Host;
    std::atomic<int> DesktopContacts{0};
};

// The host claims to let the controller act, then moves the pointer, presses a key and has text
// typed: nothing reaches the controller's display.
TEST_F(HostileHostBetweenProcesses, TheHostsInputNeverReachesTheControllersDesktop) {
    XInputProbe probe(Xvfb.name(), 640, 360);
    ASSERT_TRUE(probe.opened());
    HostSendsAndIsHandled("text", "|CORIGHTS|0|1|1|");
    probe.Clear();
    HostSendsAndIsHandled("desktop", "|Mouse|Move|123|234|640|360|0|0|0");
    HostSendsAndIsHandled("desktop", "|KeySTD|Down|65|a|00000409");
    HostSendsAndIsHandled("desktop", "|KeySTD|Up|65|a|00000409");
    HostSendsAndIsHandled("text", R"({"Command":"SimulateInput","Value":"abc","KeyboardLayout":"00000409"})");
    // Nothing may arrive; a generous pause in which admitted input would have.
    PumpUntil([&] { return !probe.Events().empty(); }, 3s);
    EXPECT_TRUE(probe.Events().empty()) << probe.Events().size() << " events, typed "
                                        << QString::fromStdU32String(probe.TypedCharacters()).toStdString();
}

// The controller's user put one file on the clipboard it sent the host; the host asks for that one
// and for a secret beside it, in both forms, by fetch and by listing, and sends a delete list.
TEST_F(HostileHostBetweenProcesses, TheHostFetchesOnlyWhatTheControllersUserOffered) {
    const QString home = Dir.filePath(QStringLiteral("home"));
    const QString secret = home + QStringLiteral("/secret-notes.txt");
    const QString offered = home + QStringLiteral("/offered-photo.txt");
    const QString victim = home + QStringLiteral("/keep-me.txt");
    QByteArray secretBytes(150000, 's');
    secretBytes.replace(0, 12, "SECRET-BYTES");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(WriteWholeFile(secret, secretBytes));
    ASSERT_TRUE(WriteWholeFile(offered, "the photo"));
    ASSERT_TRUE(WriteWholeFile(victim, "stay"));
    Endpoint->Engine().OfferFiles(HelperId, {offered});

    const QByteArray secretWire = LocalPathToWire(secret).toUtf8();
    const QByteArray homeWire = LocalPathToWire(home).toUtf8();
    const QByteArray hostile[] = {
        "|RCPFILE|" + secretWire + "|PC|",
        R"({"Command":"RCPFILE","Fname":")" + QByteArray(secretWire).replace("\\", "\\\\") + R"(","DeviceType":"PC"})",
        "|RCPFILE|" + homeWire + "|PC|",
        "|SendMeFile|C|" + secretWire + "|0123456789ABCDEF0123456789ABCDEF|C:\\in|1|60000|0|1||",
        "|SendMeDir|" + homeWire + "|C:\\in|",
        "|GListFile|" + homeWire + "|",
        "|DFile|" + LocalPathToWire(victim).toUtf8() + "|",
    };
    for (const QByteArray& text : hostile)
        HostSendsAndIsHandled("text", text);
    HostSendsAndIsHandled("files-R", LocalPathToWire(victim).toUtf8());

    // The offered file is announced to the host; a secret announced would have come first.
    HostSendsAndIsHandled("text", "|RCPFILE|" + LocalPathToWire(offered).toUtf8() + "|PC|");
    EXPECT_TRUE(RunUntil([&] { return HostReceivedMention("offered-photo.txt"); }, 20s));
    RunUntil([&] { return HostReceivedMention("secret-notes.txt"); }, 3s);
    EXPECT_FALSE(HostReceivedMention("secret-notes.txt"));
    EXPECT_FALSE(HostReceivedMention("SECRET-BYTES"));
    EXPECT_FALSE(HostReceivedMention("keep-me.txt"));
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_EQ(Endpoint->Engine().GetTotalFileToSend(), 1);
}

}  // namespace
