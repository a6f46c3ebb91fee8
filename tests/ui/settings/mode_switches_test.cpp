// The multi-user and beta-channel switches act at once: multi-user mode asks, stores, tells a
// running service (a pipe server of the test plays it) and ends the program, or reverts when the
// service cannot be told; leaving it needs a console session. Joining the beta channel asks with
// a question that closes itself; declining stores "0" and leaves the switch off.

#include "foundation/global_vars.h"
#include "platform/data_roots.h"
#include "platform/pipe_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/settings/mode_switches.h"

#include <QMutex>
#include <QTemporaryDir>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ModeSwitchesTest : public SettingsFixture {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(Root.path());
        SettingsFixture::SetUp();
        Load();
        ModeSwitchParts& parts = Window->settings().modeSwitches().parts();
        parts.ask = [this](const QString&, const QString& text, int delayMs, bool longMessage) {
            Questions << text;
            LastDelay = delayMs;
            LastLong = longMessage;
            return Answer;
        };
        parts.warn = [this](const QString& title, const QString& text) { Warned << title + QLatin1Char('|') + text; };
        parts.serviceRunning = [this] { return ServiceRunning; };
        parts.disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { Steps << QStringLiteral("leave %1").arg(int(reason)); };
        parts.closePipeBridge = [this] { Steps << QStringLiteral("close bridge"); };
        parts.endProcess = [this](int code) { Steps << QStringLiteral("exit %1").arg(code); };
        parts.installService = [this](const QString& caller) { Steps << QStringLiteral("install ") + caller; };
        parts.removeService = [this] { Steps << QStringLiteral("remove"); };
        parts.remoteSession = [this] { return RemoteSession; };
        parts.updateCheck = [this] { ++UpdateChecks; };
    }
    void TearDown() override {
        SettingsFixture::TearDown();
        GV_MultiUser = false;
        GV_BetaChannel = false;
        DataRoots::setDataRoot(QString());
    }
    QString Stored(TDBUser& db, const char* key) const {
        return db.GetConfigValueS(QLatin1String(key)) + QLatin1Char('/') + QString::number(db.GetConfigValueN(QLatin1String(key)));
    }
    QString received() {
        QMutexLocker lock(&Lock);
        return Received;
    }
    QAbstractButton* MultiUser() const { return Button("scGPToggleSwitch_MultiUser"); }
    QAbstractButton* Beta() const { return Button("scGPToggleSwitch_BetaChannel"); }

    QTemporaryDir Root;
    bool Answer = true;
    bool ServiceRunning = true;
    bool RemoteSession = false;
    QStringList Questions, Steps;
    int LastDelay = -1;
    bool LastLong = false;
    int UpdateChecks = 0;
    QMutex Lock;
    QString Received;  // guarded by Lock
    PipeServer Service{{.pipeName = QStringLiteral("remotepipeservice"), .events = {.dataIn = [this](int, const QString& text, bool) {
                            QMutexLocker lock(&Lock);
                            Received += text;
                        }}}};
};

TEST_F(ModeSwitchesTest, MultiUserWithTheServiceRunningTellsItAndEndsTheProgram) {
    ASSERT_TRUE(Service.listen());
    MultiUser()->setChecked(true);
    EXPECT_EQ(Questions, QStringList{QStringLiteral(
                             "To activate multi-user mode it is necessary to restart Zandrex Remote. Are you sure you want to proceed?")});
    EXPECT_EQ(Stored(*Databases.System, "MultiUser"), QStringLiteral("1/1"));
    EXPECT_TRUE(PollUntil([&] { return received() == QStringLiteral(R"({"command":"MUTLIUSER","state":"1"})"); },
                          [] { std::this_thread::sleep_for(10ms); }, 20s))
        << received().toStdString();
    EXPECT_EQ(Steps, (QStringList{QStringLiteral("leave %1").arg(int(CT_TReasonsToDisconnect::toRestart)), QStringLiteral("close bridge"),
                                  QStringLiteral("exit 0")}));
}

TEST_F(ModeSwitchesTest, AModeChangeTheServiceCannotTakeRevertsSilently) {
    // No service listens on the pipe.
    MultiUser()->setChecked(true);
    EXPECT_EQ(Stored(*Databases.System, "MultiUser"), QStringLiteral("0/0"));
    EXPECT_FALSE(MultiUser()->isChecked());
    EXPECT_TRUE(Steps.isEmpty());
    EXPECT_TRUE(Warned.isEmpty());
}

TEST_F(ModeSwitchesTest, MultiUserWithoutARunningServiceInstallsIt) {
    ServiceRunning = false;
    MultiUser()->setChecked(true);
    EXPECT_EQ(Questions, QStringList{QStringLiteral(
                             "To activate multi-user mode you must activate unattended access. Are you sure you want to proceed?")});
    EXPECT_EQ(Stored(*Databases.System, "MultiUser"), QStringLiteral("1/1"));
    EXPECT_EQ(Steps, QStringList{QStringLiteral("install MULTIUSER")});
    EXPECT_TRUE(MultiUser()->isChecked());
}

TEST_F(ModeSwitchesTest, LeavingMultiUserModeNeedsAConsoleSessionAndConsent) {
    struct Case {
        const char* name;
        bool multiUser, remote, answer;
        bool endsOn;
        const char* stored;  // "": left as it was
        QStringList steps;
    } cases[] = {
        {"declined activation, not in multi-user mode", false, false, false, false, "0", {}},
        {"in a remote session", true, true, true, true, "", {}},
        {"declined", true, false, false, true, "", {}},
        {"agreed", true, false, true, false, "0", {QStringLiteral("remove")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps.clear();
        Warned.clear();
        StoreSystem("MultiUser", QString(), 0);
        GV_MultiUser = c.multiUser;
        RemoteSession = c.remote;
        Answer = c.answer;
        // Shown without acting, as a load shows it.
        GV_LoadingSettings = true;
        MultiUser()->setChecked(c.multiUser);
        GV_LoadingSettings = false;
        MultiUser()->setChecked(!c.multiUser);
        EXPECT_EQ(MultiUser()->isChecked(), c.endsOn);
        EXPECT_EQ(Databases.System->GetConfigValueS(QStringLiteral("MultiUser")), QLatin1String(c.stored));
        EXPECT_EQ(Steps, c.steps);
        EXPECT_EQ(Warned.size(), c.remote ? 1 : 0);
    }
}

TEST_F(ModeSwitchesTest, TheBetaChannelAsksAndStoresAtOnce) {
    Answer = false;  // declined, or closed by its timer
    Beta()->setChecked(true);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Joining the beta channel gives you early access")));
    EXPECT_EQ(LastDelay, ModeSwitches::kBetaQuestionDelayMs);
    EXPECT_TRUE(LastLong);
    EXPECT_FALSE(Beta()->isChecked());
    EXPECT_FALSE(GV_BetaChannel.load());
    EXPECT_EQ(Stored(*Databases.User, "BetaChannel"), QStringLiteral("0/0"));

    Answer = true;
    const int checks = UpdateChecks;
    Beta()->setChecked(true);
    EXPECT_TRUE(Beta()->isChecked());
    EXPECT_TRUE(GV_BetaChannel.load());
    EXPECT_EQ(Stored(*Databases.User, "BetaChannel"), QStringLiteral("1/0"));
    EXPECT_EQ(UpdateChecks, checks + 1);

    Beta()->setChecked(false);
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_FALSE(GV_BetaChannel.load());
    EXPECT_EQ(Stored(*Databases.User, "BetaChannel"), QStringLiteral("0/0"));
    EXPECT_EQ(UpdateChecks, checks + 2);
}

// The program's own question: still open just before 20 s of the program's clock, closed as No
// once they have passed.
TEST_F(ModeSwitchesTest, ABetaQuestionLeftToItsTimerDeclines) {
    Window->settings().modeSwitches().parts().ask = {};
    ManualClock clock;
    bool openBeforeItsTime = false;
    dialog_test::onDialog(QStringLiteral("MessageForm"), [&](QWidget*) {
        clock.advance(std::chrono::milliseconds(ModeSwitches::kBetaQuestionDelayMs - 1));
        dialog_test::pumpFor(200);
        openBeforeItsTime = dialog_test::shownForm(QStringLiteral("MessageForm")) != nullptr;
        clock.advance(std::chrono::milliseconds(2));
    });
    Beta()->setChecked(true);
    EXPECT_TRUE(openBeforeItsTime);
    EXPECT_FALSE(Beta()->isChecked());
    EXPECT_FALSE(GV_BetaChannel.load());
    EXPECT_EQ(Stored(*Databases.User, "BetaChannel"), QStringLiteral("0/0"));
}

}  // namespace
