#include "companions/companion_watchdog.h"
#include "companions/inbox_requests.h"
#include "companions/inbox_viewer_thread.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "platform/process_list.h"
#include "tests/companions/companion_start_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    return PollUntil(done, [] { std::this_thread::sleep_for(20ms); }, timeout);
}

class CompanionThreadsTest : public CompanionStartFixture {
protected:
    void SetUp() override {
        CompanionStartFixture::SetUp();
        GV_UserInfoSet = true;
        GV_UserFolder = FUserFolder;
        QDir().mkpath(FUserFolder);
    }
    void TearDown() override {
        qunsetenv("ZR_COMPANION_SCRIPT_INBOX");
        SetInboxInvitationConnector({});
        CompanionStartFixture::TearDown();
        GV_UserInfoSet = false;
    }

    // Every line the inbox viewer `id` received, read as JSON.
    QList<QJsonObject> inboxLines(uint32_t id) const {
        QFile file(FRecords + QStringLiteral("/INBOX-%1.jsonl").arg(id));
        QList<QJsonObject> lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        return lines;
    }
    QList<QJsonObject> inviteLists(uint32_t id) const {
        QList<QJsonObject> lists;
        for (const QJsonObject& line : inboxLines(id))
            if (line.value(QStringLiteral("command")).toString() == QLatin1String("INVITELIST"))
                lists << line;
        return lists;
    }

    void storeInvitation(const QString& id, const QString& from, int minutesLeft) {
        TDBUser database(FUserFolder);
        ASSERT_TRUE(database.ConnectDB().isEmpty());
        ASSERT_TRUE(database.InsertInviteToSession(
            {.id = id, .code = QStringLiteral("code-") + id, .note = QStringLiteral("note ") + id, .remoteIdFrom = from,
             .dtScad = QDateTimeToDateTime(QDateTime::currentDateTime().addSecs(minutesLeft * 60)),
             .inv_AllowFileSharing = QStringLiteral("1"), .inv_AllowOnlyVieving = QStringLiteral("0"),
             .inv_ShareClipboard = QStringLiteral("1"), .inv_NeedApprovation = QStringLiteral("0")}));
    }
    int storedInvitations() {
        TDBUser database(FUserFolder);
        EXPECT_TRUE(database.ConnectDB().isEmpty());
        return database.GetAllInboxInvite().size();
    }
};

TEST_F(CompanionThreadsTest, WithoutDisplayNothingIsStarted) {
    std::atomic<int> tests{0};
    {
        TTHControlIfModulesIsActive watchdog;
        watchdog.setGuiActiveTest([&] { return ++tests, false; });
        TTHStartInboxViewerProgramAndSincronizeInvite inbox(true);
        inbox.setGuiActiveTest([&] { return ++tests, false; });
        inbox.requestViewerAndList();
        watchdog.Start();
        inbox.Start();
        // The display is asked again and again (every 20 ms) while none is there.
        ASSERT_TRUE(waitFor([&] { return tests.load() >= 20; }));
    }
    EXPECT_EQ(GV_PID_PipeBridge.load(), 0u);
    EXPECT_EQ(GV_PID_HostViewer.load(), 0);
    EXPECT_EQ(GV_PID_Chat.load(), 0);
    EXPECT_EQ(GV_PID_InboxViewer.load(), 0);
    EXPECT_FALSE(QFileInfo::exists(FUserFolder + QStringLiteral("ZandrexRemoteBridge")));
}

TEST_F(CompanionThreadsTest, KilledBridgeIsStartedAgainAndOnlyItWhenViewerIsNotWatched) {
    TTHControlIfModulesIsActive watchdog;
    watchdog.setGuiActiveTest([] { return true; });
    watchdog.setControlFileViewer(false);
    watchdog.Start();
    ASSERT_TRUE(waitFor([] { return GV_PID_PipeBridge.load() != 0; }));
    const uint32_t first = GV_PID_PipeBridge.load();
    remember(first);
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return GV_PID_PipeBridge.load() != 0 && GV_PID_PipeBridge.load() != first; }));
    remember(GV_PID_PipeBridge.load());
    EXPECT_FALSE(ReadProcess(first).has_value()) << "the killed bridge was left a zombie";
    EXPECT_TRUE(PF_IsChildProcess(GV_PID_PipeBridge.load()));
    EXPECT_EQ(GV_PID_HostViewer.load(), 0);
    EXPECT_EQ(GV_PID_Chat.load(), 0);
}

TEST_F(CompanionThreadsTest, ChatIsRestartedAndViewerRunByHandIsLeftAlone) {
    GV_PIDReViewer = 1;
    GV_PID_HostViewer = 1;
    TTHControlIfModulesIsActive watchdog;
    watchdog.setGuiActiveTest([] { return true; });
    watchdog.Start();
    ASSERT_TRUE(waitFor([] { return GV_PID_Chat.load() > 1 && GV_PID_PipeBridge.load() != 0; }));
    const int32_t chat = GV_PID_Chat.load();
    remember(uint32_t(chat));
    ::kill(pid_t(chat), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return GV_PID_Chat.load() > 1 && GV_PID_Chat.load() != chat; }));
    EXPECT_EQ(GV_PID_HostViewer.load(), 1);
    EXPECT_FALSE(QFileInfo::exists(CompanionFiles::path(CompanionProgram::FileViewer)));
}

TEST_F(CompanionThreadsTest, BadgeStartsOneInboxViewerThatGetsThePendingList) {
    storeInvitation(QStringLiteral("inv-1"), QStringLiteral("111111111"), 60);
    storeInvitation(QStringLiteral("inv-2"), QStringLiteral("222222222"), 60);
    storeInvitation(QStringLiteral("inv-old"), QStringLiteral("333333333"), -5);  // expired
    InstallInboxRequestHooks(*GV_PipeServer());
    TTHStartInboxViewerProgramAndSincronizeInvite inbox(true);
    inbox.setGuiActiveTest([] { return true; });
    inbox.requestViewerAndList();
    inbox.Start();
    ASSERT_TRUE(waitFor([] { return GV_PID_InboxViewer.load() > 1; }));
    const uint32_t viewer = uint32_t(GV_PID_InboxViewer.load());
    ASSERT_TRUE(waitFor([&] { return !inviteLists(viewer).isEmpty(); }));

    const QJsonArray invites = inviteLists(viewer).front().value(QStringLiteral("invites")).toArray();
    ASSERT_EQ(invites.size(), 2);
    QStringList ids;
    for (const QJsonValue& invite : invites)
        ids << invite.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("inv-1"), QStringLiteral("inv-2")}));
    const QJsonObject first = invites.at(0).toObject();
    EXPECT_EQ(first.keys().size(), 9);
    EXPECT_EQ(first.value(QStringLiteral("code")).toString(), QStringLiteral("code-inv-1"));
    EXPECT_EQ(first.value(QStringLiteral("remoteIdFrom")).toString(), QStringLiteral("111111111"));
    EXPECT_EQ(first.value(QStringLiteral("allowFileSharing")).toString(), QStringLiteral("1"));
    EXPECT_EQ(first.value(QStringLiteral("needApprovation")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(first.value(QStringLiteral("arrivalDate")).toString().isEmpty());

    // Pressed again while it runs: the list again, no second viewer.
    inbox.requestViewerAndList();
    ASSERT_TRUE(waitFor([&] { return inviteLists(viewer).size() >= 2; }));
    EXPECT_EQ(uint32_t(GV_PID_InboxViewer.load()), viewer);
}

TEST_F(CompanionThreadsTest, InboxRequestsDeleteConnectAndAlwaysGetAnAnswer) {
    storeInvitation(QStringLiteral("inv-1"), QStringLiteral("111111111"), 60);
    storeInvitation(QStringLiteral("inv-2"), QStringLiteral("222222222"), 60);
    storeInvitation(QStringLiteral("inv-3"), QStringLiteral("333333333"), 60);
    std::vector<QStringList> connections;
    std::mutex connectionsLock;
    SetInboxInvitationConnector(
        {.isValidInviteConnString = [](const QString& code) { return code == QLatin1String("code-inv-1"); },
         .ConnectionWithInviteCODE = [&](const QString& code, const QString& password, const QString& a, const QString& b,
                                         const QString& c, const QString& d) {
             std::lock_guard lock(connectionsLock);
             connections.push_back({code, password, a, b, c, d});
         }});
    InstallInboxRequestHooks(*GV_PipeServer());
    // The viewer's requests, each set off by a line the test sends it.
    qputenv("ZR_COMPANION_SCRIPT_INBOX",
            "on T-OTP-VALID send {\"command\":\"OTPCONN\",\"id\":\"inv-1\",\"code\":\"code-inv-1\",\"AllowFileSharing\":\"1\","
            "\"AllowOnlyVieving\":\"0\",\"ShareClipboard\":\"1\",\"NeedApprovation\":\"0\"}\n"
            "on T-OTP-EXPIRED send {\"command\":\"OTPCONN\",\"id\":\"inv-2\",\"code\":\"code-inv-2\",\"AllowFileSharing\":\"1\","
            "\"AllowOnlyVieving\":\"0\",\"ShareClipboard\":\"1\",\"NeedApprovation\":\"0\"}\n"
            "on T-DELETE-ONE send {\"command\":\"DELETEBYID\",\"id\":\"inv-3\"}\n"
            "on T-DELETE-ALL send {\"command\":\"DELETEALL\"}\n"
            "on T-GIVE send {\"command\":\"GIVEMEINVITE\"}\n");
    const uint32_t viewer = remember(GF_StartInboxViewer(false));
    ASSERT_GT(viewer, 1u);
    ASSERT_TRUE(registered(TCT_INBOX));
    const auto trigger = [](const char* verb) {
        GV_PipeServer()->SendMSgToClient(TCT_INBOX, QStringLiteral("{\"command\":\"%1\"}").arg(QLatin1String(verb)));
    };
    const auto listCount = [&] { return inviteLists(viewer).size(); };
    // The viewer asks for the list as soon as it registered.
    ASSERT_TRUE(waitFor([&] { return listCount() == 1; }));
    EXPECT_EQ(inviteLists(viewer).front().value(QStringLiteral("invites")).toArray().size(), 3);

    trigger("T-OTP-VALID");
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(connectionsLock);
        return !connections.empty();
    }));
    EXPECT_EQ(connections.front(), (QStringList{QStringLiteral("code-inv-1"), QStringLiteral("1"), QStringLiteral("1"),
                                                QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));
    ASSERT_TRUE(waitFor([&] { return storedInvitations() == 2; }));  // viewed: no longer pending

    trigger("T-OTP-EXPIRED");
    ASSERT_TRUE(waitFor([&] { return storedInvitations() == 1; }));
    trigger("T-DELETE-ONE");
    ASSERT_TRUE(waitFor([&] {
        TDBUser database(FUserFolder);
        database.ConnectDB();
        return database.CountNotViewedInvite() == 0;
    }));
    trigger("T-GIVE");
    ASSERT_TRUE(waitFor([&] { return listCount() == 2; }));
    EXPECT_EQ(inviteLists(viewer).back().value(QStringLiteral("invites")).toArray().size(), 0);
    {
        std::lock_guard lock(connectionsLock);
        EXPECT_EQ(connections.size(), 1u);
    }

    storeInvitation(QStringLiteral("inv-4"), QStringLiteral("444444444"), 60);
    trigger("T-DELETE-ALL");
    ASSERT_TRUE(waitFor([&] { return storedInvitations() == 0; }));
    trigger("T-GIVE");
    ASSERT_TRUE(waitFor([&] { return listCount() == 3; }));
    EXPECT_EQ(inviteLists(viewer).back().value(QStringLiteral("invites")).toArray().size(), 0);
}

TEST_F(CompanionThreadsTest, ChangeLanguageReachesTheInboxViewer) {
    const uint32_t viewer = remember(GF_StartInboxViewer(false));
    ASSERT_GT(viewer, 1u);
    ASSERT_TRUE(registered(TCT_INBOX));
    GF_SendChangeLangToInboxViewer(QStringLiteral("Deutsch"));
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject& line : inboxLines(viewer))
            if (line.value(QStringLiteral("command")).toString() == QLatin1String("CHANGELANG"))
                return line.value(QStringLiteral("language")).toString() == QLatin1String("Deutsch");
        return false;
    }));
}

}  // namespace
