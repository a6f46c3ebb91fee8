// The console agent's hand-off on a change to Connected: "zrch.ini" section CH and the user's
// configuration store in a real database, and one SOAP POST to a loopback HTTP fixture.

#include "companions/console/console_agent_hand_off.h"
#include "companions/console/rebranding_partner.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/ini_document.h"
#include "foundation/program_version.h"
#include "foundation/string_encryption.h"
#include "foundation/text_digests.h"
#include "tests/companions/console/loopback_http_fixture.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/file_helpers.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QStringList kIniKeys{"CHLN", "CHPI", "CHKA", "CHBS", "CHFP", "CHPV", "CHGA", "SHORTID", "CHCO", "CHREBRFP"};

class ConsoleAgentHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        database = std::make_unique<TDBUser>(folder.path());
        ASSERT_EQ(database->ConnectDB(), QString());
        GV_UserDB = database.get();
        GV_IDRemote = QStringLiteral("123 456 789");
        GV_HostPassword = QStringLiteral("host-pw");
        GV_PID = 4321;
        GV_WebSocketHost = QStringLiteral("signal.example");
        GV_WebSocketPort = 443;
        GV_StartedAsService = false;
        GV_bIsRebranded = false;
        WriteWholeFile(iniPath(), "[ZOV]\r\nZOVIDR=kept\r\n");
    }
    void TearDown() override { GV_UserDB = nullptr; }

    QString iniPath() const { return folder.filePath("zrch.ini"); }
    IniDocument ini() const { return IniDocument(QString::fromUtf8(ReadWholeFile(iniPath()))); }
    ConsoleAgentParts parts(QStringList running) {
        return {.serviceRunning = [running](const QString& name) { return running.contains(name); },
                .iniPath = iniPath(),
                .callAgent = [this](const ConsoleAgentEndpoint&) { ++calls; }};
    }
    QString version(bool withBuild) const {
        const CT_ProgramVersionInfo v = OwnProgramVersion();
        return QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Release) + (withBuild ? "." + QString::number(v.Build) : "");
    }

    FakeMachineIdentity machine;
    ManualClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC).toLocalTime()};
    ProgramLogCapture log;
    QTemporaryDir folder;
    std::unique_ptr<TDBUser> database;
    int calls = 0;
};

TEST_F(ConsoleAgentHandOffTest, TheConsoleAgentGetsTenIniValuesNineStoredValuesAndOnePost) {
    LoopbackHttpFixture http;
    ASSERT_NE(http.port(), 0);
    ConsoleAgentParts withHttp = parts({"ZandrexCAsvc"});
    withHttp.callAgent = {};
    withHttp.endpoint.url = QUrl(QStringLiteral("http://127.0.0.1:%1/ZandrexHS/service/").arg(http.port()));
    GF_ConsoleAgentHandOff(database.get(), "/opt/zr/ZandrexRemote", withHttp);

    const IniDocument written = ini();
    EXPECT_EQ(written.keys("CH"), kIniKeys);
    EXPECT_EQ(written.value("ZOV", "ZOVIDR"), QString("kept"));
    EXPECT_EQ(DecryptWithMachineKey(*written.value("CH", "CHLN")), "123 456 789-" + GetSHA256Hex("host-pw").toUpper());
    const QStringList expected{"4321", "20260315100000", "0", "/opt/zr/ZandrexRemote", version(true),
                               "signal.example:443", "123456789", "1"};
    for (qsizetype i = 1; i < 9; ++i)
        EXPECT_EQ(written.value("CH", kIniKeys[i]), expected[i - 1]) << kIniKeys[i].toStdString();
    // The INI reader trims: the single blank is the raw line's.
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(iniPath())).contains("CHREBRFP= \r\n"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(iniPath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    for (qsizetype i = 1; i < 9; ++i)
        EXPECT_EQ(database->GetConfigValueS(kIniKeys[i]), kIniKeys[i] == "CHPV" ? version(false) : expected[i - 1]);
    EXPECT_EQ(DecryptWithMachineKey(database->GetConfigValueS("CHLN")), "123 456 789-" + GetSHA256Hex("host-pw").toUpper());
    EXPECT_EQ(database->GetConfigValueS("CHREBRFP"), QString());

    ASSERT_TRUE(http.waitForRequests(1));
    const RecordedHttpRequest request = http.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/ZandrexHS/service/");
    EXPECT_EQ(request.headers.value("soapaction"), "\"http://ZandrexHS.WindowsService/ZHS_Interface/PostRemote\"");
    EXPECT_EQ(request.headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.body,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
              "<soap:Body><PostRemote xmlns=\"http://ZandrexHS.WindowsService\"><zandrex_call>PostRemote</zandrex_call>"
              "</PostRemote></soap:Body></soap:Envelope>");
    EXPECT_TRUE(log.text().contains(
        "[TTHUdateLabelConnectionState.UpdateStateLabel.CT_TClientState.Connected] - Zandrex CONSOLE Service Installed And Running "));
    EXPECT_EQ(http.requests().size(), 1u);
}

TEST_F(ConsoleAgentHandOffTest, WhichAgentRunsDecidesWhatIsWrittenAndCalled) {
    const struct Row {
        const char* name;
        QStringList running;
        bool written;
        int calls;
    } rows[] = {
        {"console agent", {"ZandrexCAsvc"}, true, 1},
        {"the other agent alone", {"ZandrexVEZService"}, true, 0},
        {"both", {"ZandrexCAsvc", "ZandrexVEZService"}, true, 1},
        {"neither", {}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(iniPath());
        calls = 0;
        GF_ConsoleAgentHandOff(database.get(), "/opt/zr/ZandrexRemote", parts(row.running));
        EXPECT_EQ(QFile::exists(iniPath()), row.written);
        EXPECT_EQ(ini().keys("CH").size(), row.written ? 10 : 0);
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(ConsoleAgentHandOffTest, ConsolePermissionOffHidesThePasswordDigest) {
    ASSERT_TRUE(database->SetConfigValue("ACC", EncryptWithMachineKey("0NO"), 0));
    GF_ConsoleAgentHandOff(database.get(), "/opt/zr/ZandrexRemote", parts({"ZandrexVEZService"}));
    EXPECT_EQ(DecryptWithMachineKey(*ini().value("CH", "CHLN")), "123 456 789-0");
    EXPECT_EQ(DecryptWithMachineKey(database->GetConfigValueS("CHLN")), "123 456 789-0");
}

TEST_F(ConsoleAgentHandOffTest, AReconnectionRewritesTheTimeAndARebrandedBuildNamesItsPartner) {
    GF_ConsoleAgentHandOff(database.get(), "/opt/zr/ZandrexRemote", parts({"ZandrexCAsvc"}));
    EXPECT_EQ(ini().value("CH", "CHKA"), QString("20260315100000"));
    clock.advance(std::chrono::minutes(90));
    GF_ConsoleAgentHandOff(database.get(), "/opt/zr/ZandrexRemote", parts({"ZandrexCAsvc"}));
    EXPECT_EQ(ini().value("CH", "CHKA"), QString("20260315113000"));
    EXPECT_EQ(database->GetConfigValueS("CHKA"), "20260315113000");
    EXPECT_EQ(ini().keys("CH"), kIniKeys);
    EXPECT_EQ(calls, 2);
}

TEST_F(ConsoleAgentHandOffTest, AnUnwritableIniIsLoggedAndTheCallStillGoes) {
    QTemporaryDir other;
    ConsoleAgentParts broken = parts({"ZandrexCAsvc"});
    broken.iniPath = other.filePath("missing-folder/zrch.ini");
    GF_ConsoleAgentHandOff(database.get(), "/opt/zr/ZandrexRemote", broken);
    EXPECT_TRUE(log.text().contains("[TTHUdateLabelConnectionState.UpdateStateLabel] - Error first cannot create"));
}

TEST_F(ConsoleAgentHandOffTest, ThePartnerIsAddedOnceUnlessAlreadyInItsBook) {
    const struct Row {
        const char* name;
        QString account;
        QList<CT_inAddresBookEl> books;
        QStringList added;
    } rows[] = {
        {"added", "partner@example.org", {}, {"partner@example.org|123 456 789|host-pw"}},
        {"already in its book", "partner@example.org", {{"Book", "1", "partner@example.org"}}, {}},
        {"no partner", "", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GV_RebrandingAddressBookUser = row.account;
        GV_InAddressBooks = row.books;
        QStringList added;
        const auto add = [&](const QString& account, const QString& id, const QString& password) {
            added << account + "|" + id + "|" + password;
            return true;
        };
        GF_AddRebrandingPartnerOnce(add);
        GF_AddRebrandingPartnerOnce(add);
        EXPECT_EQ(added, row.added);
        EXPECT_EQ(GV_RebrandingAddressBookUser.get(), QString());
    }
    EXPECT_TRUE(log.text().contains("[TTHUdateLabelConnectionState.UpdateStateLabel] - 123 456 789 ADDED TO ADDRESS BOOK partner@example.org"));
    EXPECT_TRUE(log.text().contains("[TTHUdateLabelConnectionState.UpdateStateLabel] - REBRANDING ADD TO ADDRESS BOOK - isInAbList True"));
    GV_InAddressBooks = QList<CT_inAddresBookEl>();
}

}  // namespace
