// A controller's "init" through the local service reaches the main window's admission: a
// connection that needs approval shows the approval prompt, and "Refuse" there answers
// "notallowed"; one that does not is admitted, the window's client makes exactly one offer,
// and the window's own event handlers send that offer back to the controller through the service.
// The controller's answer then reaches the peer the window holds, and the close ends its call. An invitation to connect back
// makes the window the inviter's controller through its own outgoing connection.

#include "foundation/global_vars.h"
#include "foundation/string_utils.h"
#include "server/connection_codes.h"
#include "platform/clock.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/peer_interface.h"
#include "ui/primary_form.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <thread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

class PrimaryFormPeerRelayTest : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        GV_ConnectionRestricted = false;
        Window = std::make_unique<TPrimaryForm>();
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [] {};
        Window->FormCreate(seams);
        PrimaryFormCloseSeams close;
        close.endProcess = [] {};
        Window->setCloseSeams(std::move(close));
        ASSERT_TRUE(PumpQtUntil([] { return !GV_IDRemote.get().isEmpty(); }, 20s)) << "the window never logged in";
        OwnId = GV_IDRemote.get();
        Controller = std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
        ASSERT_TRUE(Controller->open()) << Controller->errorText().toStdString();
        ASSERT_EQ(Controller->login({}).result, QStringLiteral("authorized"));
        // The service relays a caller's messages only to a host it may reach.
        Service.grant(Controller->id(), OwnId);
    }
    void TearDown() override {
        Controller.reset();
        Window.reset();
        GV_NeedAuthToConn = false;
        WindowAtLocalServiceTest::TearDown();
    }

    // The next peer message of `type` from the window, while the window's events run.
    std::optional<ordered_json> FromWindow(const QString& type) {
        std::optional<ordered_json> frame;
        PumpQtUntil(
            [&] {
                frame = Controller->awaitFrame(QStringLiteral("message"), type, 50ms);
                return frame.has_value();
            },
            20s);
        return frame;
    }

    std::unique_ptr<TPrimaryForm> Window;
    std::unique_ptr<ScriptedSignallingClient> Controller;
    QString OwnId;
};

TEST_F(PrimaryFormPeerRelayTest, AnInitThatNeedsApprovalIsRefusedFromThePrompt) {
    GV_NeedAuthToConn = true;
    // The prompt runs its own modal loop; the user refuses from inside it.
    QString asked;
    QTimer inPrompt;
    QObject::connect(&inPrompt, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* refuse = modal && modal->objectName() == QStringLiteral("FMessageIncomingConnection")
                           ? modal->findChild<QPushButton*>(QStringLiteral("btnAnnulla"))
                           : nullptr;
        if (!refuse)
            return;
        asked = modal->findChild<QLabel*>(QStringLiteral("scGPLabel_info"))->text();
        refuse->click();
    });
    inPrompt.start(20);
    Controller->send(Controller->peerMessage(OwnId, QStringLiteral("init")));
    const auto refusal = FromWindow(QStringLiteral("notallowed"));
    ASSERT_TRUE(refusal.has_value()) << "no refusal came";
    EXPECT_EQ((*refusal)["from"], OwnId.toStdString());
    EXPECT_EQ(Window->rtcClient()->CountPeer(), 0);
    EXPECT_TRUE(asked.contains(FormatIDRemote(Controller->id()))) << asked.toStdString();
}

TEST_F(PrimaryFormPeerRelayTest, AnAdmittedInitGetsOneOfferBackAndItsAnswerReachesTheHeldPeer) {
    GV_NeedAuthToConn = false;
    Controller->send(Controller->peerMessage(OwnId, QStringLiteral("init")));
    FakeRtcState* fake = AttachFakeRtcLibrary();
    ASSERT_NE(fake, nullptr);
    const auto offersAsked = [&] {
        const std::vector<std::string> journal = fake->JournalLines();
        return std::count_if(journal.begin(), journal.end(),
                             [](const std::string& line) { return line.starts_with("rtc_create_offer"); });
    };
    ASSERT_TRUE(PumpQtUntil([&] { return offersAsked() > 0; }, 20s)) << "the admission made no offer";
    std::shared_ptr<IPeer> peer;
    ASSERT_TRUE(Window->rtcClient()->GetPeer(Controller->id(), peer));
    ASSERT_TRUE(peer);

    // The library's offer leaves through the window's own handlers.
    fake->DeliverCreatedDescription(peer->GetPc(), "offer", "v=0\r\ns=host\r\n");
    const auto offer = FromWindow(QStringLiteral("offer"));
    ASSERT_TRUE(offer.has_value()) << "the offer never reached the controller";
    const ordered_json payload = ordered_json::parse((*offer)["payload"].get<std::string>());
    EXPECT_EQ(payload["type"], "offer");
    EXPECT_EQ(payload["sdp"], "v=0\r\ns=host\r\n");
    EXPECT_EQ(offersAsked(), 1);

    // The controller's answer is applied to the peer the window holds.
    const auto answersSet = [&] {
        const std::vector<std::string> journal = fake->JournalLines();
        return std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
            return line.starts_with("rtc_set_sdp") && line.find("local=0") != std::string::npos;
        });
    };
    Controller->send(Controller->peerMessage(OwnId, QStringLiteral("answer"),
                                             QStringLiteral(R"({"type":"answer","sdp":"v=0\r\ns=controller\r\n"})")));
    EXPECT_TRUE(PumpQtUntil([&] { return answersSet() > 0; }, 20s)) << "the answer never reached the peer";

    // Closing leaves the gateway, which sends the controller its close code and ends its call.
    const auto controllerLeft = [&] {
        for (const IControlPCPtr& control : Window->desktopControl()->GetControls().ToArray())
            if (control && control->GetIdRemote() == Controller->id() && !control->GetDisconnected())
                return false;
        return true;
    };
    ASSERT_FALSE(controllerLeft());
    Window->setQuestions([](const QString&, const QString&) { return true; });
    Window->close();
    EXPECT_TRUE(PumpQtUntil(controllerLeft, 20s)) << "the controller's call outlived the close";
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[DisconnectControl]: SendDataToPeer |CClose|")))
        << "the controller was not told why";
}

TEST_F(PrimaryFormPeerRelayTest, AnInviteToConnectBackStartsAConnectionToTheInviter) {
    const QString password = QStringLiteral("k7P2x9q");
    ScriptedSignallingClient inviter(
        SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
    ASSERT_TRUE(inviter.open());
    ASSERT_EQ(inviter.login({.password = password}).result, QStringLiteral("authorized"));
    Service.grant(OwnId, inviter.id());
    const QDateTime expiry = Clock::currentDateTime().toUTC().addSecs(3600);
    const QString code = EncodeCode(JoinCodePlaintext(expiry, inviter.id(), password), CodeCoding::XorHex);
    std::atomic<bool> initCame{false};
    std::thread host([&] { initCame = inviter.awaitFrame(QStringLiteral("message"), QStringLiteral("init"), 30s).has_value(); });
    // The connect-back runs its modal progress dialog; once the inviter has the window's "init",
    // the test aborts the attempt from inside the dialog's own loop.
    bool aborted = false;
    QTimer inDialog;
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* abort = modal ? modal->findChild<QPushButton*>(QStringLiteral("btnAnnulla")) : nullptr;
        if (!initCame.load() || !abort)
            return;
        inDialog.stop();
        aborted = true;
        abort->click();
    });
    inDialog.start(50);
    inviter.send(inviter.peerMessage(OwnId, QStringLiteral("invite"),
                                     QString::fromStdString(ordered_json{{"code", code.toStdString()}}.dump())));
    const bool ended = PumpQtUntil([&] { return aborted && QApplication::activeModalWidget() == nullptr; }, 60s);
    host.join();
    EXPECT_TRUE(initCame.load()) << "no init reached the inviter";
    EXPECT_TRUE(ended) << "the progress dialog never showed, or never closed";
    EXPECT_EQ(GV_NewConnectionParam.get().IdTHost, inviter.id());
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.RevertConnection] ConnectionWithConnectCODE ")));
}

}  // namespace
