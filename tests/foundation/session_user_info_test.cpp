#include "foundation/session_user_info.h"

#include "foundation/system_information.h"
#include "foundation/ui_hooks.h"
#include "platform/last_error.h"
#include "platform/session_directory.h"
#include "platform/user_account.h"
#include "tests/foundation/start_up_fixture.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_accounts.h"
#include "tests/support/xvfb_display.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// Main-window hooks that note, for every call, whether it came on the main thread and whether
// GV_UserInfoSet was already set.
class ThreadNotingUiHooks final : public IUiHooks {
public:
    struct Call {
        QString name;
        bool onMainThread = false;
        bool userInfoSet = false;
    };

    ThreadNotingUiHooks() { UiHooks::install(this); }
    ~ThreadNotingUiHooks() override { UiHooks::install(nullptr); }

    bool MainFormExists() override {
        Note(QStringLiteral("MainFormExists"));
        return FormExists;
    }
    bool MainFormShowing() override {
        Note(QStringLiteral("MainFormShowing"));
        return FormShowing;
    }
    void SetAllSettingsFields(const QString& Caller) override { Note(QStringLiteral("SetAllSettingsFields(%1)").arg(Caller)); }
    void ImpostaLingua() override { Note(QStringLiteral("ImpostaLingua")); }
    void CreateLangMenu() override { Note(QStringLiteral("CreateLangMenu")); }
    void LanguageChange() override { Note(QStringLiteral("LanguageChange")); }
    QString RequestClientCustomPassword() override { return {}; }
    void SetUserInfoProperties(const TUserInfoProperties& p) override {
        Note(QStringLiteral("SetUserInfoProperties(%1,%2,%3,%4)")
                 .arg(p.TemporaryPath, p.TemporaryClipPath, p.WinUserName, p.DebugOn ? QStringLiteral("debug") : QStringLiteral("quiet")));
    }
    void SetBusyCursor(bool) override {}

    QList<Call> Calls() const {
        QMutexLocker lock(&FLock);
        return FCalls;
    }
    QStringList Names() const {
        QStringList names;
        for (const Call& call : Calls())
            names.append(call.name);
        return names;
    }

    bool FormExists = true;
    bool FormShowing = true;

private:
    void Note(const QString& name) {
        QMutexLocker lock(&FLock);
        FCalls.append({name, QThread::currentThread() == QCoreApplication::instance()->thread(), GV_UserInfoSet.load()});
    }
    mutable QMutex FLock;
    QList<Call> FCalls;
};

class SessionUserInfoTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        GV_ProcessUserName = GetProcessUserName();
        GV_SessionUserName = GV_ProcessUserName.get();
    }
    // A user database in the user folder of that application-data folder, with these values.
    static void PrepareUserDatabase(const QString& applicationData, const QList<std::pair<QString, QString>>& values) {
        const QString folder = applicationData + "user/";
        ASSERT_TRUE(QDir().mkpath(folder));
        TDBUser database(folder);
        ASSERT_EQ(database.ConnectDB(), "");
        for (const auto& [key, value] : values)
            ASSERT_TRUE(database.SetConfigValue(key, value, 0));
    }
};

TEST_F(SessionUserInfoTest, AUsersFoldersDatabaseSettingsAndEndpoints) {
    const QString appData = Under("ann-appdata");
    PrepareUserDatabase(appData, {{"FQDNServer4", "eu1.relay.test (Europe)"}, {"ComputerDescr", "Ann's desk"}, {"BetaChannel", "1"}});
    ProgramLogCapture log;
    ThreadNotingUiHooks window;
    window.FormShowing = false;
    GV_DebugMode = true;
    GF_SetUserInfo("ann", Under("ann-desktop"), Under("ann-temp"), appData);

    EXPECT_EQ(GV_SessionUserName.get(), "ann");
    EXPECT_EQ(GV_DesktopFolder.get(), Under("ann-desktop"));
    EXPECT_EQ(GV_TempFolder.get(), Under("ann-temp"));
    EXPECT_EQ(GV_ProgramTempFolder.get(), Under("ann-temp/ZandrexRemoteTemp"));
    EXPECT_EQ(GV_ClipboardTempFolder.get(), Under("ann-temp/ZandrexRemoteClip"));
    EXPECT_EQ(GV_UserFolder.get(), appData + "user/");
    EXPECT_EQ(GV_SnapshotsFolder.get(), appData + "user/Snapshots/");
    EXPECT_EQ(GV_VideoFolder.get(), appData + "user/Video/");
    EXPECT_EQ(GV_ChatFolder.get(), appData + "user/ZandrexChat/");
    for (const QString& folder : {GV_ProgramTempFolder.get(), GV_ClipboardTempFolder.get(), GV_SnapshotsFolder.get(), GV_VideoFolder.get()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();

    ASSERT_NE(GV_UserDB.load(), nullptr);
    EXPECT_EQ(GV_UserDB.load()->_pathDB, appData + "user/");
    EXPECT_EQ(GV_ComputerDescr.get(), "Ann's desk");
    EXPECT_EQ(GV_WebSocketHost.get(), "eu1.relay.test");
    EXPECT_EQ(GV_RestApiURL.get(), "https://eu1.relay.test");
    EXPECT_TRUE(log.text().contains(" **************** BETA CHANNEL ACTIVE *********** "));
    // A window that exists but does not show gets the user's facts only.
    EXPECT_EQ(window.Names(), QStringList({"MainFormExists",
                                           "SetUserInfoProperties(" + Under("ann-temp/ZandrexRemoteTemp") + "," +
                                               Under("ann-temp/ZandrexRemoteClip") + ",ann,debug)",
                                           "MainFormShowing"}));
    EXPECT_TRUE(GV_UserInfoSet);
}

TEST_F(SessionUserInfoTest, FromAWorkerItRunsOnTheMainThreadAndReturnsAfterIt) {
    // The start-up's own call, on the main thread, comes first; a user logs on later.
    GF_SetUserInfo(GV_ProcessUserName.get(), Under("desktop"), Under("tmp"), root.path());
    GV_UserInfoSet = false;
    ThreadNotingUiHooks window;
    std::atomic<bool> returned{false};
    bool setWhenReturned = false;
    qsizetype callsWhenReturned = 0;
    std::thread worker([&] {
        GF_SetUserInfo("ann", Under("desktop"), Under("tmp"), root.path());
        setWhenReturned = GV_UserInfoSet;
        callsWhenReturned = window.Calls().size();
        returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!returned && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.join();
    ASSERT_TRUE(returned);
    EXPECT_TRUE(setWhenReturned);
    const QList<ThreadNotingUiHooks::Call> calls = window.Calls();
    EXPECT_EQ(callsWhenReturned, calls.size());
    EXPECT_EQ(window.Names().mid(2), QStringList({"MainFormShowing", "SetAllSettingsFields(UN_GlobalFunctions.GF_SetUserInfo)",
                                                  "ImpostaLingua", "CreateLangMenu", "LanguageChange"}));
    for (const auto& call : calls) {
        EXPECT_TRUE(call.onMainThread) << call.name.toStdString();
        EXPECT_FALSE(call.userInfoSet) << call.name.toStdString();
    }
    EXPECT_EQ(GV_UserFolder.get(), Under("user"));
}

TEST_F(SessionUserInfoTest, NotTheSystemAccountTheProcessUserAndItsOwnFolders) {
    GV_IsRunningAsSystem = false;
    GV_SessionID = 7;
    GF_GetSessionInfo(false);
    EXPECT_TRUE(GV_SessionUserFound);
    EXPECT_EQ(GV_SessionUserName.get(), GetProcessUserName());
    EXPECT_EQ(GV_DesktopFolder.get(), Under("desktop"));
    EXPECT_EQ(GV_TempFolder.get(), Under("tmp"));
    EXPECT_EQ(GV_UserFolder.get(), Under("user"));
    EXPECT_TRUE(QFileInfo::exists(Under("user") + TDBUser::DatabaseFileName));
    EXPECT_TRUE(GV_UserInfoSet);
}

TEST_F(SessionUserInfoTest, AsTheSystemAccountASessionWithoutUserFallsBackToTheProcess) {
    QTemporaryDir noLogind;
    SetLogindSessionFolder(noLogind.path());
    const ScopedEnvironment noOverride("ZANDREX_SESSION_USER", std::nullopt);
    uint32_t unserved = 700;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unserved)))
        ++unserved;
    const struct {
        uint32_t session;
        QString line;
    } cases[] = {
        {0, "[GF_GetSessionInfo] GetSessionInfo Err 87 " + LastError::message(87)},
        {unserved + 1, "[GF_GetSessionInfo] Anonimous session "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        ProgramLogCapture log;
        GV_IsRunningAsSystem = true;
        GV_SessionUserFound = false;
        GV_SessionID = c.session;
        GF_GetSessionInfo(true);
        EXPECT_TRUE(log.text().contains(c.line)) << log.text().toStdString();
        EXPECT_FALSE(GV_SessionUserFound);
        EXPECT_EQ(GV_SessionUserName.get(), GetProcessUserName());
        EXPECT_EQ(GV_DesktopFolder.get(), Under("desktop"));
        EXPECT_EQ(GV_UserFolder.get(), Under("user"));
        EXPECT_TRUE(GV_UserInfoSet);
    }
    SetLogindSessionFolder({});
}

// The service's instance in the session of a display that test user A owns: A's folders, made as
// A, so that A's own instance can use them later.
TEST_F(SessionUserInfoTest, AsTheSystemAccountTheSessionOwnersFoldersBelongToTheOwner) {
    QString whyNot;
    const std::optional<TestAccounts> accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const QString userA = accounts->plain.name;
    const XvfbDisplay display(640, 480, userA);
    ASSERT_TRUE(display.started());
    const uint32_t session = uint32_t(display.number()) + 1;
    if (ISessionDirectory::create()->sessionState(session).known)
        GTEST_SKIP() << "logind keeps a session for this display, which would name its user";
    // Without logind, root takes the session's user from the test override only, never from the
    // owner of the display's socket.
    const ScopedEnvironment owner("ZANDREX_SESSION_USER", userA.toStdString());
    // A makes its folders below the root itself.
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 01777), 0);

    ProgramLogCapture log;
    GV_DebugMode = true;
    GV_IsRunningAsSystem = true;
    GV_SessionID = session;
    GF_GetSessionInfo(true);
    GV_DebugMode = false;

    EXPECT_TRUE(log.text().contains("[GF_GetSessionInfo] Session is Authenticated ")) << log.text().toStdString();
    EXPECT_TRUE(GV_SessionUserFound);
    EXPECT_EQ(GV_SessionUserName.get(), userA);
    EXPECT_EQ(GV_UserFolder.get(), Under("user"));
    EXPECT_EQ(GV_TempFolder.get(), Under("Temp"));
    const uid_t a = FindUserAccount(userA)->userId;
    for (const QString& path : {GV_UserFolder.get(), GV_SnapshotsFolder.get(), GV_VideoFolder.get(), GV_ProgramTempFolder.get(),
                                GV_ClipboardTempFolder.get(), GV_UserFolder.get() + TDBUser::DatabaseFileName})
        EXPECT_EQ(OwnerOf(path), a) << path.toStdString();
    ASSERT_NE(GV_UserDB.load(), nullptr);
    EXPECT_TRUE(GV_UserDB.load()->Connected());
    EXPECT_TRUE(GV_UserInfoSet);
}

}  // namespace
