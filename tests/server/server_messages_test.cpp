#include "server/server_messages.h"

#include "foundation/db_user.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/ini_file.h"
#include "foundation/string_encryption.h"
#include "server/display_settings_update.h"
#include "server/update_login.h"
#include "tests/server/recording_server_messages_window.h"
#include "tests/server/signalling_hub_fixture.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/qt_gtest_printers.h"

namespace {

std::unique_ptr<TDBUser> OpenDatabase(const QTemporaryDir& folder) {
    auto database = std::make_unique<TDBUser>(folder.path());
    EXPECT_EQ(database->ConnectDB(), QString());
    return database;
}

}  // namespace

// The dispatcher behind a hub logged in to the local service with the program's own login frame,
// over real SQLCipher files and a hand-off file in a temporary folder.
class ServerMessagesTest : public SignallingHubTest {
protected:
    void SetUp() override {
        SignallingHubTest::SetUp();
        Machine = OpenDatabase(MachineFolder);
        User = OpenDatabase(UserFolder);
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_HostPassword = QStringLiteral("secret12");
        GV_Device_GUID = QStringLiteral("device-guid-1");
        GV_ConsoleIniPath = DataFolder.filePath(QStringLiteral("zrch.ini"));
        GV_StartedAsService = false;
        GV_CustomIceServers = false;
        GV_IceServers = QMap<QString, CT_IceServer>{};
        GV_LatestVersion = CT_ProgramVersionInfo{};
        Deployment::setEndpointsForTests({.europeRelayHost = QStringLiteral("127.0.0.1"),
                                          .northAmericaRelayHost = QStringLiteral("127.0.0.1"),
                                          .asiaPacificRelayHost = QStringLiteral("127.0.0.1"),
                                          .latinAmericaRelayHost = QStringLiteral("127.0.0.1"),
                                          .globalSignallingHost = QStringLiteral("127.0.0.1")});
    }
    void TearDown() override {
        Hub.reset();
        Messages.reset();
        Deployment::restoreEndpoints();
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_HostPassword = QString();
        GV_Device_GUID = QString();
        GV_StartedAsService = false;
        SignallingHubTest::TearDown();
    }

    void MakeMessagesAndHub() {
        Messages = std::make_unique<ServerMessages>(ServerMessagesParts{
            .window = &MessagesWindow,
            .hub = nullptr,
            .resetWatchdog = [this] { ++WatchdogResets; },
            .stores = &Stores,
            .rtcClient = Rtc,
            .desktopControl = Control,
            .initializeClientRtc = [this](bool activation, bool defaultServers) {
                ClientInitialisations << QStringLiteral("%1 %2").arg(activation).arg(defaultServers);
            },
        });
        Hub = std::make_unique<ServerHub>(ServerHubParts{
            .window = &Window,
            .rtcClient = Rtc,
            .desktopControl = Control,
            .loginFrame = [this](const QString& user) {
                return LoginFrameForConnect(user, {.userDB = User.get(), .machineDB = Machine.get()});
            },
            .clientMessage = [this](const QString& text) {
                ++Answers;
                Messages->ClientMessage(text);
            },
        });
    }

    // Starts the hub and waits until the service's answer to its login was dispatched.
    void LogIn() {
        MakeMessagesAndHub();
        Hub->StartSocketConnection();
        ASSERT_TRUE(PumpUntil([&] { return Answers > 0; })) << "no answer to the login";
    }

    QString ZovValue(const QString& key) const {
        return DecryptWithMachineKey(IniFile(GV_ConsoleIniPath).ReadString(QStringLiteral("ZOV"), key, QString()));
    }

    FakeMachineIdentity MachineIdentity{QStringLiteral("9b2e4c71-30d8-4f6a-a15e-7c0d92b3e481")};
    QTemporaryDir MachineFolder;
    QTemporaryDir UserFolder;
    QTemporaryDir DataFolder;
    std::unique_ptr<TDBUser> Machine;
    std::unique_ptr<TDBUser> User;
    IdentityStores Stores{nullptr, nullptr, {}, QString()};
    RecordingServerMessagesWindow MessagesWindow;
    std::unique_ptr<ServerMessages> Messages;
    int Answers = 0;
    int WatchdogResets = 0;
    QStringList ClientInitialisations;

    void UseStores() { Stores = IdentityStores(Machine.get(), User.get(), {}, DataFolder.path()); }
};

TEST_F(ServerMessagesTest, AnAuthorisedLoginConnectsStoresTheIdentityAndWritesTheHandOffFile) {
    UseStores();
    LogIn();
    const QString id = Id();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(GV_IDRemote.get(), id);
    EXPECT_EQ(MessagesWindow.State, CT_TClientState::Connected);
    EXPECT_TRUE(Control->Connected());
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("ID")), id);
    EXPECT_EQ(Machine->GetConfigValueN(QStringLiteral("ID")), id.toInt());
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("guid_remote")), GV_GuidRemote.get());
    EXPECT_FALSE(GV_GuidRemote.get().isEmpty());
    EXPECT_EQ(ZovValue(QStringLiteral("ZOVIDR")), id);
    EXPECT_EQ(ZovValue(QStringLiteral("ZOVGUIDR")), GV_GuidRemote.get());
    EXPECT_EQ(ZovValue(QStringLiteral("ZOVGUIDD")), QStringLiteral("device-guid-1"));
    EXPECT_EQ(WatchdogResets, 1);
    EXPECT_FALSE(Messages->modified());
    // The service's relay server names the regional host, so it is kept.
    const auto servers = GV_IceServers.get();
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers.first().port, 3478);
    EXPECT_EQ(servers.first().Trasport, QStringLiteral("udp"));
}

TEST_F(ServerMessagesTest, TheSameIdentityAgainLeavesTheRowsButRewritesTheFile) {
    UseStores();
    LogIn();
    const QString id = Id();
    ASSERT_FALSE(id.isEmpty());
    // A marker in the row's number shows whether the row was written again.
    ASSERT_TRUE(Machine->SetConfigValue(QStringLiteral("ID"), id, 7));
    ASSERT_TRUE(QFile::remove(GV_ConsoleIniPath));
    IniFile(GV_ConsoleIniPath).WriteString(QStringLiteral("CH"), QStringLiteral("keep"), QStringLiteral("1"));
    const int before = Answers;
    Hub->ReconnectToSocketServer();
    ASSERT_TRUE(PumpUntil([&] { return Answers > before; }));
    EXPECT_EQ(Id(), id);
    EXPECT_EQ(Machine->GetConfigValueN(QStringLiteral("ID")), 7);
    EXPECT_EQ(ZovValue(QStringLiteral("ZOVIDR")), id);
    EXPECT_EQ(IniFile(GV_ConsoleIniPath).ReadString(QStringLiteral("CH"), QStringLiteral("keep"), QString()), QStringLiteral("1"));
}

TEST_F(ServerMessagesTest, ARefusedLoginChangesNothing) {
    UseStores();
    Service.setLoginBehaviour({.refuse = true});
    GV_TokenRestApiInfo = CT_TTokenRestApiInfo{QStringLiteral("old"), 5, 0};
    LogIn();
    EXPECT_TRUE(GV_IDRemote.get().isEmpty());
    EXPECT_NE(MessagesWindow.State, CT_TClientState::Connected);
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("ID")), QString());
    EXPECT_FALSE(QFile::exists(GV_ConsoleIniPath));
    EXPECT_EQ(WatchdogResets, 0);
    EXPECT_TRUE(Messages->modified());
    EXPECT_TRUE(GV_TokenRestApiInfo.get().sToken.isEmpty());  // the web-API token is cleared first
}

TEST_F(ServerMessagesTest, AnAnswerWithoutTheIdentifierOnlyResetsTheBackOffAndTheSettingsFlag) {
    UseStores();
    Service.setLoginBehaviour({.omitIdRemote = true});
    LogIn();
    EXPECT_TRUE(GV_IDRemote.get().isEmpty());
    EXPECT_TRUE(MessagesWindow.Calls.isEmpty()) << MessagesWindow.Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(GV_IceServers.get().isEmpty());
    EXPECT_FALSE(Control->Connected());
    EXPECT_EQ(WatchdogResets, 1);
    EXPECT_FALSE(Messages->modified());
}

struct PriorityCase {
    bool service;
    bool prepared;
};

class PriorityUpdate : public ServerMessagesTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(PriorityUpdate, LeavesAUserStartedInstanceUnpreparedAndPreparesTheService) {
    UseStores();
    GV_StartedAsService = GetParam().service;
    Service.setLoginBehaviour({.priority = QStringLiteral("2")});
    LogIn();
    EXPECT_FALSE(GV_IDRemote.get().isEmpty());  // still logged in
    EXPECT_EQ(GV_LatestVersion.get().Priority, 2);
    EXPECT_EQ(MessagesWindow.State == CT_TClientState::Connected, GetParam().prepared);
    EXPECT_EQ(Control->Connected(), GetParam().prepared);
}

INSTANTIATE_TEST_SUITE_P(Instances, PriorityUpdate,
                         ::testing::Values(PriorityCase{.service = false, .prepared = false},
                                           PriorityCase{.service = true, .prepared = true}));

TEST_F(ServerMessagesTest, DisplaySettingsReachTheServiceOnlyWhileConnected) {
    UseStores();
    MakeMessagesAndHub();
    const uint64_t start = Service.journal().lastSequence();
    UpdateDisplaySettings(*Hub);  // not connected yet: nothing
    Hub->StartSocketConnection();
    ASSERT_TRUE(PumpUntil([&] { return Answers > 0; }));
    GV_ScreenWidth = 1600;
    GV_ScreenHeight = 900;
    UpdateDisplaySettings(*Hub);
    const QString expected = UpdateDisplaySettingsFrame(CurrentLoginFacts(QString(), {}));
    EXPECT_TRUE(expected.contains(QStringLiteral("\"screen_width\":\"1600\"")));
    EXPECT_TRUE(ServiceReceived(expected, start));
    int received = 0;
    for (const JournalEntry& entry : Service.journal().entriesFrom(start + 1))
        if (entry.kind == JournalKind::FrameIn && entry.text.contains(QStringLiteral("updatedisplaysettings")))
            ++received;
    EXPECT_EQ(received, 1);
}
