// An outgoing connection through a hub logged in to the local service: where-is-host and the
// host's second factor over the web API, "init" through the signalling service, and a scripted
// host that answers, refuses or is offline.

#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "server/last_password_cache.h"
#include "server/outgoing_connection.h"
#include "server/outgoing_connection_window.h"
#include "tests/server/relay_hub_fixture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/web_api_at_local_service.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"

#include <deque>
#include <mutex>

namespace {

const QString kSecret = QStringLiteral("JBSWY3DPEHPK3PXP");

class RecordingConnectionWindow final : public IOutgoingConnectionWindow {
public:
    bool CheckTokenExpiry() override { return TokenValid; }
    bool IsControllingThisComputer(const QString&) override { return false; }
    QString HomeIdText() override { return HomeId; }
    QString HomePasswordText() override { return HomePassword; }
    void ClearHomePassword() override { HomePassword.clear(); }
    void SetHomeErrorLabel(const QString& text) override { ErrorLabel = text; }
    void SetHomeId(const QString& text) override { HomeId = text; }
    void ClearHomeId() override { HomeId.clear(); }
    void FocusHomePassword() override {}
    void SetHomeIdPrompt(const QString& text, bool error) override { IdPrompt = {text, error}; }
    void SetHomePasswordPrompt(const QString& text, bool error) override { PasswordPrompt = {text, error}; }
    void ShowWarning(const QString& text, int closeAfterMs) override {
        Warnings.append(text);
        WarningCloseTimes.append(closeAfterMs);
    }
    std::optional<QString> AskHostPassword() override {
        ++PasswordDialogs;
        return HostPasswordAnswer;
    }
    std::optional<QString> AskVerificationCode(bool previousInvalid) override {
        InvalidNotices.append(previousInvalid);
        if (Codes.empty())
            return std::nullopt;
        const std::optional<QString> code = Codes.front();
        Codes.pop_front();
        return code;
    }
    void SetBusyCursor(bool) override {}
    void RunProgressDialog(const QString& hostId) override {
        ProgressFor.append(hostId);
        DialogOpen = true;
        if (DuringProgress)
            DuringProgress();
        if (!PumpUntil([this] { return !DialogOpen; }) && OnStuck)
            OnStuck();
        PumpUntil([this] { return !DialogOpen; });
    }
    void CloseProgressDialog() override { DialogOpen = false; }
    void ShowConnectionFailure(const QString& text) override {
        std::lock_guard lock(FLock);
        FFailures.append(text);
    }
    QStringList Failures() const {
        std::lock_guard lock(FLock);
        return FFailures;
    }

    bool TokenValid = true;
    QString HomeId;
    QString HomePassword;
    QString ErrorLabel;
    std::pair<QString, bool> IdPrompt;
    std::pair<QString, bool> PasswordPrompt;
    QStringList Warnings;
    QList<int> WarningCloseTimes;
    int PasswordDialogs = 0;
    std::optional<QString> HostPasswordAnswer;
    std::deque<std::optional<QString>> Codes;
    QList<bool> InvalidNotices;
    QStringList ProgressFor;
    std::atomic<bool> DialogOpen{false};
    std::function<void()> DuringProgress;
    std::function<void()> OnStuck;

private:
    mutable std::mutex FLock;
    QStringList FFailures;
};

}  // namespace

class OutgoingConnectionServiceTest : public RelayHubTest {
protected:
    void SetUp() override {
        RelayHubTest::SetUp();
        PointWebApiAtLocalService(Service.port());
        GV_ConnectionAttemptInProgress = false;
        LogInThroughTheRelay(Control);
        Connection = std::make_unique<OutgoingConnection>(OutgoingConnectionParts{
            .window = &Window,
            .viewerLinks = &Viewers,
            .hub = Hub.get(),
            // The window keeps the state the login answer reported.
            .signallingConnected = [this] { return MessagesWindow.State == CT_TClientState::Connected; },
        });
        Window.OnStuck = [this] { Connection->Abort(); };
    }
    void TearDown() override {
        Connection.reset();
        GV_ConnectionAttemptInProgress = false;
        GV_LastPasswords = QMap<QString, CT_lastPswdWithExpire>{};
        RelayHubTest::TearDown();
    }

    // The host's frames once "init" from us reached it.
    static void AnswerInit(ScriptedSignallingClient& host, const QString& controller, const QString& type) {
        ASSERT_TRUE(host.awaitFrame(QStringLiteral("message"), QStringLiteral("init"))) << "no init";
        host.send(host.peerMessage(controller, type, type == QLatin1String("offer") ? QStringLiteral(R"({"type":"offer","sdp":"v=0"})") : QString()));
    }

    void Connect(const QString& id, const QString& password, const QString& sender = {}) {
        Connection->ConnectToHost(id, password, QStringLiteral("0"), sender);
    }

    RecordingConnectionWindow Window;
    std::unique_ptr<OutgoingConnection> Connection;
};

TEST_F(OutgoingConnectionServiceTest, AnAnsweredAttemptReachesTheViewerAndCachesTheDigestOnce) {
    const auto host = Installation();
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connect(FormatIDRemote(host->id()), QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.ProgressFor, QStringList{host->id()});
    EXPECT_TRUE(Window.Failures().isEmpty()) << Window.Failures().join(u'|').toStdString();
    EXPECT_TRUE(Window.Warnings.isEmpty()) << Window.Warnings.join(u'|').toStdString();
    ASSERT_FALSE(Viewers.Lines.isEmpty());
    EXPECT_EQ(Viewers.Lines.front().type, QStringLiteral("offer"));
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);
    EXPECT_EQ(GetLastHostPwd(host->id()), GetSHA256Hex(QStringLiteral("secret-1234")));
    EXPECT_TRUE(GetLastHostPwd(host->id()).isEmpty());
}

TEST_F(OutgoingConnectionServiceTest, EachFailureShowsItsTextWithTheIdInGroups) {
    const auto host = Installation();
    const QString shown = FormatIDRemote(host->id());

    Connect(host->id(), QStringLiteral("wrong-password"));
    EXPECT_EQ(Window.Warnings, QStringList{QStringLiteral("Target computer not found or incorrect password")});
    EXPECT_TRUE(Window.ProgressFor.isEmpty());
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);

    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("notallowed")); };
    Connect(host->id(), QStringLiteral("secret-1234"));
    ASSERT_EQ(Window.Failures().size(), 1);
    EXPECT_EQ(Window.Failures().back(), QStringLiteral("You are not allowed to connect to ") + shown);

    // A viewer that cannot take the host's answer fails the attempt at once.
    Viewers.Delivers = false;
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connect(host->id(), QStringLiteral("secret-1234"));
    ASSERT_EQ(Window.Failures().size(), 2);
    EXPECT_EQ(Window.Failures().back(),
              QStringLiteral("Unable to connect to %1. Please wait a few minutes before you try again").arg(shown));

    // Offline once the web API found it: the signalling service answers "init" with "IDNOTFOUND".
    const QString offline = QStringLiteral("555666777");
    Service.setOverride(QStringLiteral("POST"), QStringLiteral("/api/computers/whereisthehost"),
                        {.status = 200, .body = R"({"id":"{g}","id_remote":"555666777","device":"PC","version_remote":"4.8.0.1"})"});
    Service.grant(OwnId, offline);
    Window.DuringProgress = {};
    Connect(offline, QStringLiteral("secret-1234"));
    ASSERT_EQ(Window.Failures().size(), 3) << Window.Warnings.join(u'|').toStdString();
    EXPECT_EQ(Window.Failures().back(), QStringLiteral("Unable to connect to 555 666 777. Target computer not found"));
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);
}

TEST_F(OutgoingConnectionServiceTest, ASecondRequestIsRefusedAndTheRunningAttemptKeepsItsErrorAndId) {
    const auto host = Installation();
    Window.DuringProgress = [&] {
        ASSERT_TRUE(host->awaitFrame(QStringLiteral("message"), QStringLiteral("init")));
        Connect(QStringLiteral("987654321"), QStringLiteral("other-pass"));
        host->send(host->peerMessage(OwnId, QStringLiteral("notallowed")));
    };
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.Warnings, QStringList{QStringLiteral("You are already trying to connect with a device, please wait")});
    EXPECT_EQ(Window.WarningCloseTimes, QList<int>{3000});
    ASSERT_EQ(Window.Failures().size(), 1);
    EXPECT_EQ(Window.Failures().front(), QStringLiteral("You are not allowed to connect to ") + FormatIDRemote(host->id()));
}

TEST_F(OutgoingConnectionServiceTest, AWrongSecondFactorAsksAgainAndTheRightOneConnects) {
    const auto host = Installation();
    const QString hostId = host->id();
    Service.onServiceThread([&](LocalServiceCore& core) {
        core.state().hostSecondFactor.enable(hostId, kSecret);
        return 0;
    });
    Window.Codes = {QStringLiteral("000000"), std::nullopt};
    Connect(hostId, QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.InvalidNotices, (QList<bool>{false, true}));
    EXPECT_TRUE(Window.ProgressFor.isEmpty());
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);

    Window.InvalidNotices.clear();
    Window.Codes = {CurrentTotpCode(kSecret)};
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connect(hostId, QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.InvalidNotices, QList<bool>{false});
    EXPECT_EQ(Window.ProgressFor, QStringList{hostId});
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
}

TEST_F(OutgoingConnectionServiceTest, RequestChecksStopBeforeTheWebApi) {
    const auto host = Installation();
    Connect(QStringLiteral("12345678"), QStringLiteral("secret-1234"));
    Connect(OwnId, QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.Warnings, (QStringList{QStringLiteral("Invalid ID. Specifies a 9-digit numeric ID"),
                                            QStringLiteral("You cannot connect with yourself")}));

    // From the history without a password: the dialog, and cancelling it ends silently.
    Connection->ConnectToHost(host->id(), QString(), QStringLiteral("1"), QStringLiteral("TFRHistory"));
    EXPECT_EQ(Window.PasswordDialogs, 1);
    EXPECT_EQ(Window.Warnings.size(), 2);

    // A host whose viewer is open comes to the front and nothing starts.
    Viewers.Viewers.insert(host->id());
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_EQ(Viewers.Shown, QStringList{host->id()});
    EXPECT_TRUE(Window.ProgressFor.isEmpty());
    EXPECT_FALSE(GV_ConnectionAttemptInProgress);

    Window.TokenValid = false;
    Connect(host->id(), QStringLiteral("secret-1234"));
    EXPECT_EQ(Window.ErrorLabel,
              QStringLiteral("Unable to connect because you did not provide the OTP (your account is protected by 2FA)."));
}

TEST_F(OutgoingConnectionServiceTest, TheAutomaticConnectionUsesTheWaitingPasswordOnceAsADigest) {
    const auto host = Installation();
    GV_AutoConnectID = host->id();
    GV_AutoConnectPassword = GetSHA256Hex(QStringLiteral("secret-1234"));
    Window.DuringProgress = [&] { AnswerInit(*host, OwnId, QStringLiteral("offer")); };
    Connection->CheckAndGetAutomaticConnect();
    EXPECT_EQ(Window.ProgressFor, QStringList{host->id()});
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
    EXPECT_TRUE(GV_AutoConnectID.get().isEmpty());
    EXPECT_TRUE(GV_AutoConnectPassword.get().isEmpty());

    // Each where-is-host success caches it again: a button press uses it (once the first viewer is
    // gone); after the entry was taken out, a press finds none.
    Viewers.Viewers.clear();
    Window.HomeId = FormatIDRemote(host->id());
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.ProgressFor.size(), 2);
    Viewers.Viewers.clear();
    EXPECT_EQ(GetLastHostPwd(host->id()), GetSHA256Hex(QStringLiteral("secret-1234")));
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.ProgressFor.size(), 2);
    EXPECT_EQ(Window.PasswordPrompt, std::make_pair(QStringLiteral("Password not set"), true));

    Window.HomeId = QStringLiteral("12345678");
    Connection->BT_connettiClick();
    EXPECT_TRUE(Window.HomeId.isEmpty());
    EXPECT_EQ(Window.IdPrompt, std::make_pair(QStringLiteral("Wrong ID"), true));
    Window.HomeId = host->id();
    Window.HomePassword = QStringLiteral("abc");
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.PasswordPrompt, std::make_pair(QStringLiteral("At least 4 chars long"), true));
}
