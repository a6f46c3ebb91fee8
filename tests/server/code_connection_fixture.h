#pragma once
// An outgoing connection through a hub logged in to the local service, with a home page that a
// test types into and a progress dialog that stays open until the attempt ends (or aborts it when
// nothing comes). Scripted installations play the hosts, with passwords of any length.

#include "server/outgoing_connection.h"
#include "server/outgoing_connection_window.h"
#include "tests/server/relay_hub_fixture.h"
#include "tests/support/web_api_at_local_service.h"

#include <mutex>

class ScriptedConnectionWindow final : public IOutgoingConnectionWindow {
public:
    bool CheckTokenExpiry() override { return true; }
    bool IsControllingThisComputer(const QString&) override { return false; }
    QString HomeIdText() override { return HomeId; }
    QString HomePasswordText() override { return HomePassword; }
    void ClearHomePassword() override { HomePassword.clear(); }
    void SetHomeId(const QString& text) override { HomeId = text; }
    void ClearHomeId() override { HomeId.clear(); }
    void FocusHomePassword() override {}
    void SetHomeIdPrompt(const QString& text, bool error) override { IdPrompt = {text, error}; }
    void SetHomePasswordPrompt(const QString& text, bool error) override { PasswordPrompt = {text, error}; }
    void SetHomeErrorLabel(const QString& text) override { ErrorLabel = text; }
    void ShowWarning(const QString& text, int) override { Warnings << text; }
    std::optional<QString> AskHostPassword() override { return std::nullopt; }
    std::optional<QString> AskVerificationCode(bool) override { return std::nullopt; }
    void SetBusyCursor(bool) override {}
    void RunProgressDialog(const QString& hostId) override {
        ProgressFor << hostId;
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
        FFailures << text;
    }
    QStringList Failures() const {
        std::lock_guard lock(FLock);
        return FFailures;
    }

    QString HomeId;
    QString HomePassword;
    QString ErrorLabel;
    std::pair<QString, bool> IdPrompt;
    std::pair<QString, bool> PasswordPrompt;
    QStringList Warnings;
    QStringList ProgressFor;
    std::atomic<bool> DialogOpen{false};
    std::function<void()> DuringProgress;
    std::function<void()> OnStuck;

private:
    mutable std::mutex FLock;
    QStringList FFailures;
};

class CodeConnectionTest : public RelayHubTest {
protected:
    void SetUp() override {
        RelayHubTest::SetUp();
        PointWebApiAtLocalService(Service.port());
        GV_ConnectionAttemptInProgress = false;
        LogInThroughTheRelay(Control);
        Connection = std::make_unique<OutgoingConnection>(OutgoingConnectionParts{
            .window = &Home,
            .viewerLinks = &Viewers,
            .hub = Hub.get(),
            .signallingConnected = [this] { return MessagesWindow.State == CT_TClientState::Connected; },
        });
        Home.OnStuck = [this] { Connection->Abort(); };
    }
    void TearDown() override {
        Connection.reset();
        GV_ConnectionAttemptInProgress = false;
        GV_LastPasswords = QMap<QString, CT_lastPswdWithExpire>{};
        RelayHubTest::TearDown();
    }

    // Another installation whose access password is `password`.
    std::unique_ptr<ScriptedSignallingClient> HostWithPassword(const QString& password) {
        auto client = std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
        EXPECT_TRUE(client->open()) << client->errorText().toStdString();
        EXPECT_EQ(client->login({.password = password}).result, QStringLiteral("authorized"));
        return client;
    }

    // The host answers our "init" with an offer once it has it.
    void AnswerInitWithOffer(ScriptedSignallingClient& host) {
        Home.DuringProgress = [this, &host] {
            ASSERT_TRUE(host.awaitFrame(QStringLiteral("message"), QStringLiteral("init"))) << "no init";
            host.send(host.peerMessage(OwnId, QStringLiteral("offer"), QStringLiteral(R"({"type":"offer","sdp":"v=0"})")));
        };
    }

    // The where-is-host requests the service received for `hostId` after `afterSequence`.
    int WhereIsHostRequestsFor(const QString& hostId, uint64_t afterSequence = 0) {
        int requests = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(afterSequence + 1))
            if (entry.kind == JournalKind::Request && entry.path.endsWith(QStringLiteral("/whereisthehost")) &&
                entry.text.contains(QStringLiteral("\"id_remote\":\"") + hostId + u'"'))
                ++requests;
        return requests;
    }

    ScriptedConnectionWindow Home;
    std::unique_ptr<OutgoingConnection> Connection;
};
