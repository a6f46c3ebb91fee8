// The dispatcher fed frames directly: the cases of the login answer, the account answer, the
// notifications and the server commands that differ only in the frame.

#include "server/server_messages.h"

#include "foundation/db_user.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "tests/server/recording_server_messages_window.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/qt_gtest_printers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString LoginAnswerWith(const QString& members) {
    return QStringLiteral("{\"msg\":\"response\",\"type\":\"login\",\"result\":\"authorized\",\"id_remote\":\"123456789\","
                          "\"guid_remote\":\"g-1\"") +
           members + QLatin1Char('}');
}

QString Relay(const QString& id, const QString& url, const QString& port, const QString& transport) {
    return QStringLiteral("{\"id\":\"%1\",\"url\":\"%2\",\"tipo\":\"turn\",\"port\":\"%3\",\"username\":\"u\",\"password\":\"p\","
                          "\"transport\":\"%4\"}")
        .arg(id, url, port, transport);
}

}  // namespace

class ServerMessageDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Machine = std::make_unique<TDBUser>(Folder.path());
        ASSERT_EQ(Machine->ConnectDB(), QString());
        Stores = IdentityStores(Machine.get(), Machine.get(), {}, Folder.path());
        GV_ConsoleIniPath = Folder.filePath(QStringLiteral("zrch.ini"));
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_OperatorUser = QStringLiteral("op@example.org");
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_InAddressBooks = QList<CT_inAddresBookEl>{};
        GV_IceServers = QMap<QString, CT_IceServer>{};
        GV_CustomIceServers = false;
        GV_LatestVersion = CT_ProgramVersionInfo{};
        GV_StartedAsService = false;
        Deployment::setEndpointsForTests({.europeRelayHost = QStringLiteral("relay.test"),
                                          .northAmericaRelayHost = QStringLiteral("relay.test"),
                                          .asiaPacificRelayHost = QStringLiteral("relay.test"),
                                          .latinAmericaRelayHost = QStringLiteral("relay.test")});
        Messages = std::make_unique<ServerMessages>(ServerMessagesParts{
            .window = &Window,
            .resetWatchdog = [this] { ++WatchdogResets; },
            .stores = &Stores,
            .peerMessage = [this](const QString& text) { Calls << QStringLiteral("peer ") + text; },
            .exitProcess = [this](int code) { Calls << QStringLiteral("exit %1").arg(code); },
        });
    }
    void TearDown() override {
        Deployment::restoreEndpoints();
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_OperatorUser = QString();
        GV_CustomIceServers = false;
    }

    QTemporaryDir Folder;
    FakeMachineIdentity MachineIdentity;
    std::unique_ptr<TDBUser> Machine;
    IdentityStores Stores{nullptr, nullptr, {}, QString()};
    RecordingServerMessagesWindow Window;
    std::unique_ptr<ServerMessages> Messages;
    QStringList Calls;
    int WatchdogResets = 0;
};

TEST_F(ServerMessageDispatch, KeepsOnlyTheRelayServersOfTheRegionalHost) {
    struct Case {
        const char* name;
        QString iceservers;
        QStringList ids;
    } const cases[] = {
        {"none of the regional host", QStringLiteral("[%1]").arg(Relay("1", "other.test", "3478", "udp")), {}},
        {"one of two", QStringLiteral("[%1,%2]").arg(Relay("1", "other.test", "1", "udp"), Relay("2", "relay.test", "2", "tcp")), {"2"}},
        {"a malformed array", QStringLiteral("{\"id\":\"1\"}"), {}},
        {"elements that are no objects", QStringLiteral("[1,\"x\",null,%1]").arg(Relay("3", "relay.test", "3", "")), {"3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GV_IceServers = QMap<QString, CT_IceServer>{{QStringLiteral("old"), CT_IceServer{}}};
        Messages->ClientMessage(LoginAnswerWith(QStringLiteral(",\"iceservers\":") + c.iceservers));
        EXPECT_EQ(GV_IceServers.get().keys(), c.ids);
    }
}

TEST_F(ServerMessageDispatch, ARelayElementReadsItsPortAndTransportAndTheLaterOfOneIdWins) {
    Messages->ClientMessage(LoginAnswerWith(QStringLiteral(",\"iceservers\":[%1,%2]")
                                                .arg(Relay("1", "relay.test", "3478", "udp"), Relay("1", "relay.test", "x", ""))));
    const auto servers = GV_IceServers.get();
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers.first().port, 0);  // not numeric
    EXPECT_EQ(servers.first().Trasport, QString());
}

TEST_F(ServerMessageDispatch, RelayServersOfTheSettingsFileAreLeftAlone) {
    GV_CustomIceServers = true;
    const QMap<QString, CT_IceServer> configured{{QStringLiteral("0"), CT_IceServer{.id = QStringLiteral("0"), .URL = QStringLiteral("own.test")}}};
    GV_IceServers = configured;
    Messages->ClientMessage(LoginAnswerWith(QStringLiteral(",\"iceservers\":[%1]").arg(Relay("1", "relay.test", "1", "udp"))));
    EXPECT_EQ(GV_IceServers.get().keys(), QStringList{QStringLiteral("0")});
}

TEST_F(ServerMessageDispatch, TheOperatorTokenIsStoredOnlyForAPositiveValidity) {
    struct Case {
        const char* name;
        QString expiresIn;  // the member as written, or empty for none
        int32_t validity;
        QString storedToken;
    } const cases[] = {
        {"absent", QString(), 604800, QString()},
        {"zero", QStringLiteral(",\"expires_in\":\"0\""), 0, QString()},
        {"not numeric", QStringLiteral(",\"expires_in\":\"soon\""), 0, QString()},
        {"an hour", QStringLiteral(",\"expires_in\":\"3600\""), 3600, QStringLiteral("tok-")},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = QStringLiteral("tok-%1").arg(++round);
        Messages->ClientMessage(LoginAnswerWith(QStringLiteral(",\"access_token\":\"%1\",\"roles\":\"admin\",\"id_user\":\"u7\"").arg(token) +
                                                c.expiresIn));
        const CT_TOperatorInfo info = GV_OperatorInfo;
        EXPECT_EQ(info.sToken, token);
        EXPECT_EQ(info.sOperatorRole, QStringLiteral("admin"));
        EXPECT_EQ(info.iToken_expires, c.validity);
        const QString stored = Machine->GetToken(QStringLiteral("op@example.org"), QStringLiteral("S"));
        EXPECT_EQ(stored, c.storedToken.isEmpty() ? QString() : token);
    }
}

TEST_F(ServerMessageDispatch, AddressBooksNeedCompanyAndIdAndRemovalTakesTheLastOfTwo) {
    Messages->ClientMessage(LoginAnswerWith(QStringLiteral(
        ",\"addressbooks\":[{\"id\":\"A\",\"company\":\"first\"},{\"company\":\"no id\"},{\"id\":\"B\",\"company\":\"b\"},"
        "{\"id\":\"A\",\"company\":\"second\",\"ma_username\":\"m\"}]")));
    auto names = [] {
        QStringList result;
        for (const CT_inAddresBookEl& book : GV_InAddressBooks.get())
            result << book.Name;
        return result;
    };
    EXPECT_EQ(names(), (QStringList{"first", "b", "second"}));
    Messages->ClientMessage(QStringLiteral("{\"msg\":\"notification\",\"type\":\"remfrombook\",\"from\":\"A\"}"));
    EXPECT_EQ(names(), (QStringList{"first", "b"}));
    Messages->ClientMessage(QStringLiteral("{\"msg\":\"notification\",\"type\":\"hostinbook\",\"from\":\"C\",\"id_master_account\":\"C\"}"));
    EXPECT_EQ(names(), (QStringList{"first", "b", "C"}));
    EXPECT_TRUE(Window.Calls.contains(QStringLiteral("balloon C|Added in address book of C")));
}

TEST_F(ServerMessageDispatch, AFrameWithMsgAndCmdRunsBothTheMsgFirst) {
    Messages->ClientMessage(QStringLiteral("{\"msg\":\"message\",\"type\":\"x\",\"cmd\":\"terminate\"}"));
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("peer {\"msg\":\"message\",\"type\":\"x\",\"cmd\":\"terminate\"}"),
                                  QStringLiteral("exit 0")}));
    EXPECT_GT(GV_LastMessageTime.load(), 0);
}

TEST_F(ServerMessageDispatch, ServerCommandsAndNotificationsReachTheWindow) {
    const char* frames[] = {
        "{\"cmd\":\"disconnect\"}",
        "{\"cmd\":\"update\"}",
        "{\"cmd\":\"uninstall\"}",
        "{\"cmd\":\"other\"}",
        "{\"msg\":\"notification\",\"type\":\"addtobook\",\"id_remote\":\"5\",\"result\":\"ok\",\"error\":\"\"}",
        "{\"msg\":\"notification\",\"type\":\"addtobook\",\"id_remote\":\"6\",\"result\":\"ko\",\"error\":\"HNOTF\"}",
    };
    for (const char* frame : frames)
        Messages->ClientMessage(QString::fromLatin1(frame));
    EXPECT_EQ(Window.Calls, (QStringList{"balloon |Cmd disconnect received", "DISEXT", "balloon |Cmd update received",
                                         "command update", "balloon |Cmd uninstall received", "command uninstall",
                                         "balloon |Cmd other received", "TABADD 5", "addtobook failed 6"}));
}

TEST_F(ServerMessageDispatch, TheAccountAnswerShowsOkKoOrVoid) {
    struct Case {
        const char* name;
        QString members;
        bool switchOn;
        QString shown;
    } const cases[] = {
        {"token and roles", QStringLiteral(",\"access_token\":\"t\",\"roles\":\"r\""), false, QStringLiteral("OK")},
        {"token without roles, switch on", QStringLiteral(",\"access_token\":\"t\""), true, QStringLiteral("KO")},
        {"token without roles, switch off", QStringLiteral(",\"access_token\":\"t\""), false, QStringLiteral("VOID")},
        {"no token, switch on", QString(), true, QStringLiteral("KO")},
        {"null token, switch off", QStringLiteral(",\"access_token\":null"), false, QStringLiteral("VOID")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window.Calls.clear();
        Window.MasterAccountSwitch = c.switchOn;
        Messages->ClientMessage(QStringLiteral("{\"msg\":\"response\",\"type\":\"updatelogin\",\"your_ip\":\"198.51.100.4\"") + c.members +
                                QLatin1Char('}'));
        EXPECT_EQ(Window.Calls, (QStringList{QStringLiteral("verified ") + c.shown, QStringLiteral("labels")}));
        EXPECT_EQ(GV_ComputerInfo.get().Ip, QStringLiteral("198.51.100.4"));
    }
}

TEST_F(ServerMessageDispatch, HostileTextsAreIgnored) {
    const QString texts[] = {
        QStringLiteral("not json"), QStringLiteral("[1,2]"), QStringLiteral("\"msg\""), QString(),
        QString(100000, QLatin1Char('[')),
        QStringLiteral("{\"msg\":7,\"type\":[],\"cmd\":{}}"),
        QStringLiteral("{\"msg\":\"response\",\"type\":\"login\",\"result\":\"authorized\",\"id_remote\":{},\"iceservers\":7,"
                       "\"info_version\":[{\"priority\":\"99999999999999999999\"}],\"addressbooks\":[[[]]]}"),
    };
    for (const QString& text : texts)
        Messages->ClientMessage(text);
    EXPECT_TRUE(GV_IDRemote.get().isEmpty());
    EXPECT_TRUE(Calls.isEmpty());
}
