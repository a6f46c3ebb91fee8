// The host side of a live session with a real controller: this process's session component holds
// a real client over the real library, a helper program's client (two_client_harness.h) is the
// controller on loopback. The component admits it as it admits a caller, the peers connect, and
// the list offscreen, the user's encrypted database and the companion stand-ins see the arrival;
// the controller then asks to end the call, as it does when it leaves, and they see the departure.

#include "companions/companion_message_ports.h"
#include "companions/companion_part.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "foundation/main_thread_call.h"
#include "platform/desktop_attachment.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/two_client_harness.h"
#include "tests/ui/program_databases.h"
#include "ui/hostsession/last_conn_item.h"
#include "ui/hostsession/primary_form_host_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using namespace two_clients;

QString Command(const QString& line) { return QJsonDocument::fromJson(line.toUtf8()).object().value("command").toString(); }

class HostSessionWithARealController : public CompanionMessagesFixture, public TwoClientHarness {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        CompanionMessagePortsSlot::install({.WindowsNotificationsOn = [] { return true; }});
        GV_PipeBridgeStarted = 777;
        Hooks.install();
        ASSERT_EQ(Databases.Install(), QString());
        // No X server: the cursor feed reads no pointer, the stream has no screen to show.
        ASSERT_TRUE(NoXServers.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RunOnMainThreadAndWait([] {});  // prepares the hand-over to this (the main) thread
        Home.setLayout(new QVBoxLayout());
        Home.layout()->addWidget(&ConnectedList);
        Home.show();
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_CLIENT_PEER_HELPER)));
        // The harness owns the client; the component and the session hold it through this reference.
        ClientRef = std::shared_ptr<TWebRtcClientVcl>(Client.get(), [](TWebRtcClientVcl*) {});
        Control = TZRTCDesktopControl::Create();
        Control->SetID(OwnId);
        Control->SetClientWebRTC(ClientRef);
        Session = std::make_unique<PrimaryFormHostSession>(PrimaryFormHostSessionParts{
            .connectedList = &ConnectedList,
            .client = ClientRef,
            .control = Control,
            .ask = [](const QString&, const QString&) { return true; },
            .getControlInfo = [](const IControlPCPtr&) {},
        });
    }
    void TearDown() override {
        Session.reset();
        // The component goes once no worker of its holds it any more (a call still closing, a
        // pass of the feed), which may wait for this thread meanwhile.
        if (Control)
            RunUntil([&] { return Control.use_count() == 1; }, 20s);
        Control.reset();
        ClientRef.reset();
        EXPECT_EQ(StopHarness(), "");
        DesktopAttachment::SetXSocketFolder(QString());
        CompanionMessagesFixture::TearDown();
    }

    // The component admits the helper as a controller, as it does an accepted caller, and this
    // side offers: true once the helper's client reports the connection.
    bool AdmitAndConnect() {
        TPeerValues values;
        values.Ipaddress_public = QStringLiteral("198.51.100.4");
        values.Ipaddress_lan = QStringLiteral("10.0.0.4");
        values.Computer_name = QStringLiteral("WS-04");
        values.Computer_descr = QStringLiteral("Service desk");
        values.Organization_name = QStringLiteral("Acme");
        values.VersionRemote = QStringLiteral("4.7.4.6");
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = 40504004;
        Client->SetActive(true);
        if (!Control->AddPeer(HelperId, Client->FindEndPoint(), true, 0, values, false))
            return false;
        const size_t from = HelperLines.size();
        Send("start " + OwnId.toStdString() + " 40800001");
        if (WaitForLine("started ", from) != "started 1")
            return false;
        Client->CreateOffer(HelperId);
        const std::string connected = "state " + std::to_string(int(TWebrtcState::CONNECTED));
        const std::string completed = "state " + std::to_string(int(TWebrtcState::COMPLETED));
        return RunUntil(
            [&] {
                for (size_t i = from; i < HelperLines.size(); ++i)
                    if (HelperLines[i] == connected || HelperLines[i] == completed)
                        return true;
                return false;
            },
            20s);
    }
    QStringList ControlRows() { return Databases.ControlHistoryRows(); }
    TFormLastConnItem* Item() {
        return Home.findChild<TFormLastConnItem*>(QStringLiteral("FR_LastConnControlItem_") + HelperId);
    }

    CompanionPart Hooks;
    ProgramDatabases Databases;
    QTemporaryDir NoXServers;
    QWidget Home;
    QScrollArea ConnectedList;
    std::shared_ptr<TWebRtcClientVcl> ClientRef;
    std::shared_ptr<TZRTCDesktopControl> Control;
    std::unique_ptr<PrimaryFormHostSession> Session;
};

TEST_F(HostSessionWithARealController, TheArrivalAndTheDepartureReachTheListTheHistoryAndTheCompanions) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    CompanionProcess& chat = startCompanion(TCT_Chat);
    ASSERT_TRUE(AdmitAndConnect());

    // The arrival is handed to this thread: it runs its events while the peers talk.
    ASSERT_TRUE(RunUntil([&] { return Item() != nullptr; }, 20s));
    EXPECT_EQ(ControlRows(), QStringList{QStringLiteral(
                                 "222222222||WS-04|Service desk|Acme|198.51.100.4|10.0.0.4||4.7.4.6|CONNECT")});
    EXPECT_EQ(Item()->_idhost, QStringLiteral("222 222 222"));
    EXPECT_TRUE(bridge.waitForReceived([](const QStringList& lines) {
        return std::ranges::any_of(lines, [](const QString& line) { return Command(line) == QLatin1String("REQTISHOW"); });
    }, 30s)) << bridge.receivedLines().join(QLatin1Char('\n')).toStdString();
    QStringList lines = receivedLines(chat, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral(R"({"command":"OPENCHATROOM","peer":"222222222","Ctype":"C"})"));

    // The controller leaves: it asks the host to end the call, once its channel is open.
    ASSERT_TRUE(RunUntil([&] { return HelperSends("text", "|Exec|CCall|"); }, 30s));
    ASSERT_TRUE(RunUntil([&] { return Item() == nullptr; }, 30s));
    EXPECT_EQ(ControlRows().size(), 2);
    EXPECT_TRUE(ControlRows().value(1).startsWith(QStringLiteral("222222222|")));
    EXPECT_TRUE(ControlRows().value(1).endsWith(QStringLiteral("|DISCONNECT")));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    lines = receivedLines(chat, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral(R"({"command":"CLOSECHATROOM","peer":"222222222"})"));
    // The host's client has let the call go.
    EXPECT_TRUE(RunUntil([&] { return !Client->ContainPeer(HelperId); }, 20s));
}

}  // namespace
