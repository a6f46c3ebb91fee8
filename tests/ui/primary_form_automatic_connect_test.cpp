// The two ways the main window connects without its connect button being clicked, each end to end
// against a scripted host at the local service: the connection a command preset, which the
// status thread starts once the window's link is connected, and the "@" alias shortcut. Either
// way the host receives the window's "init" while the progress dialog runs, and the test aborts
// the attempt from inside the dialog's own loop.

#include "foundation/global_vars.h"
#include "server/last_password_cache.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"
#include "ui/primary_form_widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A host logged in at the service with a password, waiting on a thread of its own for "init".
class ScriptedHost {
public:
    ScriptedHost(const LocalService& service, const QString& password)
        : FClient(SignallingClientOptions{.url = service.signallingUrl(), .caFilePath = service.caFilePath()}) {
        if (FClient.open())
            FLoggedIn = FClient.login({.password = password}).result == QStringLiteral("authorized");
    }
    ~ScriptedHost() {
        if (FWaiter.joinable())
            FWaiter.join();
    }
    bool loggedIn() const { return FLoggedIn; }
    QString id() const { return FClient.id(); }
    void awaitInit() {
        FWaiter = std::thread([this] {
            FInitCame = FClient.awaitFrame(QStringLiteral("message"), QStringLiteral("init"), 60s).has_value();
        });
    }
    bool initCame() const { return FInitCame; }

private:
    ScriptedSignallingClient FClient;
    bool FLoggedIn = false;
    std::atomic<bool> FInitCame{false};
    std::thread FWaiter;
};

// Clicks the progress dialog's "Abort" once the host has its "init"; polled on the main thread,
// so it also runs inside the dialog's own event loop. Any other modal window (a warning) is kept
// as a fault and closed, so that no test hangs on it.
class AbortOnceInitCame {
public:
    explicit AbortOnceInitCame(const ScriptedHost& host) {
        QObject::connect(&FPoll, &QTimer::timeout, [this, &host] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* abort = modal ? modal->findChild<QPushButton*>(QStringLiteral("btnAnnulla")) : nullptr;
            if (modal && !abort) {
                const QList<QLabel*> labels = modal->findChildren<QLabel*>();
                for (const QLabel* label : labels)
                    FUnexpected << label->text();
                modal->close();
                return;
            }
            if (!host.initCame() || !abort)
                return;
            FPoll.stop();
            FAborted = true;
            abort->click();
        });
        FPoll.start(50);
    }
    bool ended() const { return FAborted && QApplication::activeModalWidget() == nullptr; }
    // The texts of other modal windows that came up.
    QStringList unexpected() const { return FUnexpected; }

private:
    QTimer FPoll;
    QStringList FUnexpected;
    bool FAborted = false;
};

class PrimaryFormAutomaticConnect : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        GV_ConnectionRestricted = false;
        GV_UserInfoSet = true;
    }
    void TearDown() override {
        Window.reset();
        GV_UserInfoSet = false;
        GV_AutoConnectID = QString();
        GV_AutoConnectPassword = QString();
        WindowAtLocalServiceTest::TearDown();
    }

    void CreateWindow(WindowEventSeams events = {}) {
        Window = std::make_unique<TPrimaryForm>();
        Window->setWindowEventSeams(std::move(events));
        ShowAlone(*Window);
    }

    std::unique_ptr<TPrimaryForm> Window;
};

TEST_F(PrimaryFormAutomaticConnect, APresetConnectionStartsOnTheMainThreadOnceTheLinkIsConnected) {
    const QString password = QStringLiteral("k7P2x9q");
    ScriptedHost host(Service, password);
    ASSERT_TRUE(host.loggedIn());
    // The preset password waits as the digest the last-password cache keeps.
    SetLastHostPwd(host.id(), password, QStringLiteral("0"));
    GV_AutoConnectPassword = GetLastHostPwd(host.id());
    ASSERT_FALSE(GV_AutoConnectPassword.get().isEmpty());
    GV_AutoConnectID = host.id();
    host.awaitInit();
    AbortOnceInitCame abort(host);
    // The box is filled by the main thread: a change seen from any other thread is a fault.
    std::atomic<bool> filledElsewhere{false};
    CreateWindow();
    QObject::connect(Window->widgets().ed_IDTargetHost, &QLineEdit::textChanged, [&] {
        if (QThread::currentThread() != qApp->thread())
            filledElsewhere = true;
    });

    EXPECT_TRUE(PumpQtUntil([&] { return abort.ended() || !abort.unexpected().isEmpty(); }, 90s))
        << "the preset connection never ran its dialog";
    EXPECT_EQ(abort.unexpected(), QStringList());
    EXPECT_TRUE(host.initCame()) << "no init reached the host";
    EXPECT_FALSE(filledElsewhere.load());
    EXPECT_EQ(Window->widgets().ed_IDTargetHost->text().remove(QLatin1Char(' ')), host.id());
    EXPECT_EQ(GV_NewConnectionParam.get().IdTHost, host.id());
    // Both preset values are used up: a later reconnection of the link connects to nothing.
    EXPECT_TRUE(GV_AutoConnectID.get().isEmpty());
    EXPECT_TRUE(GV_AutoConnectPassword.get().isEmpty());
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("Automatic Connection to HOST: ") + host.id()));
}

TEST_F(PrimaryFormAutomaticConnect, NothingPresetConnectsNowhere) {
    CreateWindow();
    ASSERT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; }, 30s));
    // The status thread has shown Connected, and with it asked for a preset connection.
    ASSERT_TRUE(PumpQtUntil([&] { return !Window->GetUpdateStatus(); }, 30s));
    PumpQtUntil([] { return false; }, 500ms);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Window->widgets().ed_IDTargetHost->text().isEmpty());
    EXPECT_FALSE(Captured.text().contains(QStringLiteral("Automatic Connection to HOST")));
}

TEST_F(PrimaryFormAutomaticConnect, TheAliasShortcutConnectsToTheHostBehindTheAlias) {
    const QString password = QStringLiteral("m4Q8r2z");
    ScriptedHost host(Service, password);
    ASSERT_TRUE(host.loggedIn());
    QStringList asked;
    WindowEventSeams events;
    events.aliasPrompt = [] { return std::optional<QString>(QStringLiteral("office")); };
    events.aliasLookUp = [&](const QString& alias) {
        asked << alias;
        return host.id();
    };
    CreateWindow(std::move(events));
    ASSERT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; }, 30s));

    Window->widgets().scGPPasswordEdit_HomeConnect->setText(password);
    QPushButton& button = *Window->widgets().BT_connetti;
    button.setFocus();
    ASSERT_TRUE(PumpQtUntil([&] { return Window->focusWidget() == &button; }, 10s));
    host.awaitInit();
    AbortOnceInitCame abort(host);
    // The key runs the connection, whose modal dialog returns only once aborted.
    QKeyEvent at(QEvent::KeyPress, Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));
    QApplication::sendEvent(&button, &at);

    EXPECT_TRUE(PumpQtUntil([&] { return abort.ended() || !abort.unexpected().isEmpty(); }, 60s))
        << "the alias connection never ran its dialog";
    EXPECT_EQ(abort.unexpected(), QStringList());
    EXPECT_TRUE(host.initCame()) << "no init reached the host";
    EXPECT_EQ(asked, QStringList{QStringLiteral("office")});
    EXPECT_EQ(GV_NewConnectionParam.get().IdTHost, host.id());
}

}  // namespace
