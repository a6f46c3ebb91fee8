#pragma once
// An outgoing connection through a hub logged in to the local service: a home page the test types
// into and that records what it was told, and a progress dialog that stays open until the attempt
// ends (or aborts it when nothing comes).

#include "server/outgoing_connection.h"
#include "server/outgoing_connection_window.h"
#include "tests/server/relay_hub_fixture.h"
#include "tests/support/web_api_at_local_service.h"

#include <deque>
#include <mutex>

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

class OutgoingConnectionTest : public RelayHubTest {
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
