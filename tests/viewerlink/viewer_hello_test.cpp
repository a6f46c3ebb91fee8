// "HELLO": the literal line for a set of facts (keys in their order, relay servers scrambled),
// the password and quality rules, and the facts gathered from the program-wide values and a real
// user database.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/text_digests.h"
#include "foundation/xor_hex_scrambler.h"
#include "tests/support/qt_gtest_printers.h"
#include "viewerlink/viewer_hello.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ViewerHelloTest, TheLineHoldsEveryKeyInItsOrder) {
    const ViewerHelloFacts facts{
        .hostpassword = QStringLiteral("pw"),
        .Mhandle = 44040199,
        .thumbnailWidth = 164,
        .thumbnailHeight = 110,
        .language = QStringLiteral("Italiano"),
        .dbuserpath = QStringLiteral("/home/u/db/"),
        .videoQuality = VQ_Highest,
        .ComputerName = QStringLiteral("pc1"),
        .ComputerDescr = QStringLiteral("desk"),
        .OrganizzationName = QStringLiteral("org/unit"),
        .VersionRemote = QStringLiteral("4.8.0.1"),
        .IpLan = QStringLiteral("10.0.0.2"),
        .Ip = QStringLiteral("203.0.113.9"),
        .HostLastDirectory = QStringLiteral("C:\\h"),
        .RecordingPath = QStringLiteral("/home/u/Video/"),
        .LocalSnapshotsPath = QStringLiteral("/home/u/Snapshots/"),
        .last_path = QStringLiteral("C:\\l"),
        .OperatorToken = QStringLiteral("tok"),
        .PromptForNote = true,
        .autoRecordingSession = false,
        .fitToWindowAtConnection = true,
        .DomainBasedOnLanguageName = QStringLiteral("it"),
        .idhost = QStringLiteral("123456789"),
        .device = QStringLiteral("PC"),
        .servers = {CT_IceServer{.id = QStringLiteral("7"), .URL = QStringLiteral("turn.example"), .username = QStringLiteral("u"),
                                 .password = QStringLiteral("p"), .port = 3478, .TType = QStringLiteral("turn"),
                                 .Trasport = QStringLiteral("udp")},
                    CT_IceServer{.id = QString(), .URL = QStringLiteral("stun.example"), .username = QString(),
                                 .password = QStringLiteral("left over"), .port = 0, .TType = QStringLiteral("stun"),
                                 .Trasport = QString()}},
    };
    const QString expected =
        QStringLiteral(R"({"command":"HELLO","hostpassword":"pw","Mhandle":"44040199","THUMBNAIL_WIDTH":"164",)"
                       R"("THUMBNAIL_HEIGHT":"110","language":"Italiano","dbuserpath":"/home/u/db/","Videoquality":"VQ_Highest",)"
                       R"("ComputerName":"pc1","ComputerDescr":"desk","OrganizzationName":"org/unit","VersionRemote":"4.8.0.1",)"
                       R"("IpLan":"10.0.0.2","Ip":"203.0.113.9","HostLastDirectory":"C:\\h","RecordingPath":"/home/u/Video/",)"
                       R"("LocalSnapshotsPath":"/home/u/Snapshots/","last_path":"C:\\l","OperatorToken":"tok","PromptForNote":"1",)"
                       R"("autoRecordingSession":"0","fitToWindowAtConnection":"1","DomainBasedOnLanguageName":"it",)"
                       R"("idhost":"123456789","device":"PC",)"
                       R"("servers":[{"id":"7","URL":"turn.example","username":")") +
        EncryptXorHex(QStringLiteral("u")) + QStringLiteral(R"(","password":")") + EncryptXorHex(QStringLiteral("p")) +
        QStringLiteral(R"(","port":"3478","Type":"turn","Trasport":"udp"},)"
                       R"({"id":"","URL":"stun.example","username":"","password":"","port":"0","Type":"stun","Trasport":""}]})");
    EXPECT_EQ(WriteViewerHello(facts), expected);
}

TEST(ViewerHelloTest, NoServersIsAnEmptyArray) {
    EXPECT_TRUE(WriteViewerHello({}).endsWith(QStringLiteral(R"("servers":[]})")));
}

TEST(ViewerHelloTest, OnlyTheFourNamedLevelsAreSent) {
    const std::pair<TZRTCVideoQualty, const char*> table[] = {
        {VQ_NONE, ""},           {VQ_Poor, "VQ_Poor"},       {VQ_Lower, "VQ_Lower"},
        {VQ_Medium, "VQ_Medium"}, {VQ_Highest, "VQ_Highest"}, {VQ_Ultra, ""},
    };
    for (const auto& [quality, name] : table)
        EXPECT_EQ(HelloVideoQuality(quality), QLatin1String(name)) << int(quality);
}

TEST(ViewerHelloTest, APasswordIsHashedUnlessItAlreadyIs) {
    TNewConnectionParam attempt;
    attempt.Password = QStringLiteral("secret-1234");
    attempt.Hashed_Password = QStringLiteral("0");
    EXPECT_EQ(HelloPassword(attempt), GetSHA256Hex(QStringLiteral("secret-1234")));
    attempt.Hashed_Password = QString();
    EXPECT_EQ(HelloPassword(attempt), GetSHA256Hex(QStringLiteral("secret-1234")));
    attempt.Hashed_Password = QStringLiteral("1");
    EXPECT_EQ(HelloPassword(attempt), QStringLiteral("secret-1234"));
}

class ViewerHelloFactsTest : public ::testing::Test {
protected:
    void TearDown() override {
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_PromptForNote = false;
        GV_AllowAutoRec = false;
        GV_FitToWindowAtConnection = false;
        GV_CustomRecordingPath = QString();
        GV_VideoFolder = QString();
        GV_SnapshotsFolder = QString();
        GV_NewConnectionParam = TNewConnectionParam{};
    }
    QTemporaryDir Folder;
};

TEST_F(ViewerHelloFactsTest, TheStoredDirectoriesComeFromTheUserDatabaseAndTheOperatorSwitchesNeedAnOperator) {
    {
        TDBUser database(Folder.path());
        ASSERT_TRUE(database.ConnectDB().isEmpty());
        ASSERT_TRUE(database.SetConfigValue(QStringLiteral("BrowserLastDirectiory"), QStringLiteral("C:\\last"), 0));
        ASSERT_TRUE(database.SetHostConfigValue(QStringLiteral("123456789"), QStringLiteral("BrowserLastDirectiory"),
                                                QStringLiteral("C:\\host")));
    }
    GV_PromptForNote = true;
    GV_AllowAutoRec = true;
    GV_FitToWindowAtConnection = true;
    GV_VideoFolder = QStringLiteral("/home/u/Video/");
    GV_SnapshotsFolder = QStringLiteral("/home/u/Snapshots");
    GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sToken = QStringLiteral("stale token"); });

    ViewerHelloFacts facts = GatherViewerHelloFacts(QStringLiteral("123456789"), QStringLiteral("PC"), Folder.path(), 9, VQ_Ultra, {});
    EXPECT_EQ(facts.idhost, QStringLiteral("123456789"));
    EXPECT_EQ(facts.device, QStringLiteral("PC"));
    EXPECT_EQ(facts.HostLastDirectory, QStringLiteral("C:\\host"));
    EXPECT_EQ(facts.last_path, QStringLiteral("C:\\last"));
    EXPECT_EQ(facts.dbuserpath, Folder.path() + QLatin1Char('/'));
    EXPECT_EQ(facts.RecordingPath, QString()) << "no folder chosen: the viewer takes the user's videos folder";
    EXPECT_EQ(facts.LocalSnapshotsPath, QStringLiteral("/home/u/Snapshots/"));
    EXPECT_EQ(facts.OperatorToken, QString());  // no role: nobody is logged in
    EXPECT_FALSE(facts.PromptForNote);
    EXPECT_FALSE(facts.autoRecordingSession);
    EXPECT_TRUE(facts.fitToWindowAtConnection);
    EXPECT_TRUE(WriteViewerHello(facts).contains(QStringLiteral(R"("Videoquality":"",)")));

    GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sOperatorRole = QStringLiteral("operator"); });
    GV_CustomRecordingPath = QStringLiteral("/srv/recordings");
    facts = GatherViewerHelloFacts(QStringLiteral("987654321"), QStringLiteral("IOS"), Folder.path(), 9, VQ_Poor, {});
    EXPECT_EQ(facts.OperatorToken, QStringLiteral("stale token"));
    EXPECT_TRUE(facts.PromptForNote);
    EXPECT_TRUE(facts.autoRecordingSession);
    EXPECT_EQ(facts.RecordingPath, QStringLiteral("/srv/recordings/"));
    EXPECT_EQ(facts.HostLastDirectory, QString());  // another host
}

TEST_F(ViewerHelloFactsTest, AnUnreadableDatabaseSendsTheSettingsEmpty) {
    const ViewerHelloFacts facts =
        GatherViewerHelloFacts(QStringLiteral("123456789"), QStringLiteral("PC"), Folder.filePath(QStringLiteral("no/such/folder")), 9,
                               VQ_Medium, {});
    EXPECT_EQ(facts.HostLastDirectory, QString());
    EXPECT_EQ(facts.last_path, QString());
}
