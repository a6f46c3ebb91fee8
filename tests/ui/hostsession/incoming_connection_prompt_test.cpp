// The approval prompt of an incoming connection, offscreen, on a clock the test moves: unanswered
// it refuses once 30000 ms of that clock have passed since it was made, ending its own modal loop;
// "Accept" hands back the permissions as the user left them; the texts follow what is known of the
// controller; the admission's early close reaches only the prompt of that controller.

#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "ui/incoming_connection_prompt.h"
#include "ui/kit/toggle_switch.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const IncomingPromptRequest kRequest{.allowFileSharing = true,
                                     .allowOnlyVieving = false,
                                     .shareClipboard = true,
                                     .idIncomingConnection = QStringLiteral("123456789"),
                                     .pcNameIncomingConnection = QStringLiteral("Front desk"),
                                     .ipIncomingConnection = QStringLiteral("203.0.113.7")};

// Shows the prompt for `request` and, once it is on screen inside its own modal loop, runs
// `whileOpen` on it; the answer once the prompt has closed.
IncomingPromptAnswer AnswerPrompt(const IncomingPromptRequest& request,
                                  const std::function<void(TFMessageIncomingConnection&)>& whileOpen) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TFMessageIncomingConnection* prompt = OpenIncomingConnectionPrompt();
        if (ran || !prompt || !prompt->isVisible())
            return;
        ran = true;
        whileOpen(*prompt);
    });
    poll.start();
    const IncomingPromptAnswer answer = ShowIncomingConnectionPrompt(request);
    EXPECT_TRUE(ran) << "the prompt closed before the test saw it";
    EXPECT_EQ(OpenIncomingConnectionPrompt(), nullptr);
    return answer;
}

// Real time passes inside the prompt's loop without the test's clock moving.
void RunEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(IncomingConnectionPrompt, UnansweredItRefusesOnceThirtySecondsOfTheClockHavePassedSinceItWasMade) {
    ManualClock clock;
    bool openAtTheLimit = false;
    const IncomingPromptAnswer answer = AnswerPrompt(kRequest, [&](TFMessageIncomingConnection& prompt) {
        clock.advance(std::chrono::milliseconds(TFMessageIncomingConnection::kCloseTimerIntervalMs));
        // Several looks of the closing clock later the prompt still waits: the limit itself is not past.
        RunEventsFor(150ms);
        openAtTheLimit = prompt.isVisible();
        clock.advance(1ms);
    });
    EXPECT_TRUE(openAtTheLimit);
    EXPECT_TRUE(answer.aborted);
}

TEST(IncomingConnectionPrompt, AcceptWithEverySwitchTurnedOffGivesViewOnlyWithoutClipboardOrFiles) {
    ManualClock clock;
    const IncomingPromptAnswer answer = AnswerPrompt(kRequest, [](TFMessageIncomingConnection& prompt) {
        // The switches start from the connection's permissions.
        EXPECT_TRUE(prompt.scCheckBox_AllowRemoteControl->isChecked());
        EXPECT_TRUE(prompt.scGPToggleSwitch_ShareClipboard->isChecked());
        EXPECT_TRUE(prompt.scGPToggleSwitch_allowFileSharing->isChecked());
        prompt.scCheckBox_AllowRemoteControl->click();
        prompt.scGPToggleSwitch_ShareClipboard->click();
        prompt.scGPToggleSwitch_allowFileSharing->click();
        prompt.OkButton->click();
    });
    EXPECT_FALSE(answer.aborted);
    EXPECT_TRUE(answer.allowOnlyVieving);
    EXPECT_FALSE(answer.shareClipboard);
    EXPECT_FALSE(answer.allowFileSharing);
}

TEST(IncomingConnectionPrompt, AcceptAsShownKeepsThePermissionsAndRefuseRefuses) {
    ManualClock clock;
    IncomingPromptRequest viewOnly = kRequest;
    viewOnly.allowOnlyVieving = true;
    viewOnly.allowFileSharing = false;
    const IncomingPromptAnswer accepted =
        AnswerPrompt(viewOnly, [](TFMessageIncomingConnection& prompt) { prompt.OkButton->click(); });
    EXPECT_FALSE(accepted.aborted);
    EXPECT_TRUE(accepted.allowOnlyVieving);
    EXPECT_FALSE(accepted.allowFileSharing);
    EXPECT_TRUE(accepted.shareClipboard);

    const IncomingPromptAnswer refused =
        AnswerPrompt(kRequest, [](TFMessageIncomingConnection& prompt) { prompt.btnAnnulla->click(); });
    EXPECT_TRUE(refused.aborted);
}

TEST(IncomingConnectionPrompt, TheTextsFollowWhatIsKnownOfTheController) {
    struct Case {
        const char* name;
        QString description;
        QString address;
        QString info;
        QString info2;
    };
    const Case cases[] = {
        {"description and address", QStringLiteral("Front desk"), QStringLiteral("203.0.113.7"),
         QStringLiteral("From Front desk (123 456 789)"), QStringLiteral("IP 203.0.113.7 ")},
        {"neither", QString(), QString(), QStringLiteral("From 123 456 789"), QString()},
    };
    ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IncomingPromptRequest request = kRequest;
        request.pcNameIncomingConnection = c.description;
        request.ipIncomingConnection = c.address;
        AnswerPrompt(request, [&](TFMessageIncomingConnection& prompt) {
            EXPECT_EQ(prompt.TitleText(), QStringLiteral("Connection Request"));
            EXPECT_EQ(prompt.scGPLabel_question->text(), QStringLiteral("Allow this connection?"));
            EXPECT_EQ(prompt.scGPLabel_info->text(), c.info);
            EXPECT_EQ(prompt.scGPLabel_info2->text(), c.info2);
            EXPECT_EQ(prompt.size(), QSize(TFMessageIncomingConnection::kWidth, TFMessageIncomingConnection::kHeight));
            prompt.btnAnnulla->click();
        });
    }
}

TEST(IncomingConnectionPrompt, TheEarlyCloseReachesOnlyThePromptOfThatController) {
    ManualClock clock;
    bool stillOpen = false;
    const IncomingPromptAnswer answer = AnswerPrompt(kRequest, [&](TFMessageIncomingConnection& prompt) {
        CloseIncomingConnectionPrompt(QStringLiteral("999999999"));
        RunEventsFor(20ms);
        stillOpen = prompt.isVisible();
        CloseIncomingConnectionPrompt(kRequest.idIncomingConnection);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(answer.aborted);
    // Without a prompt the close has nothing to do.
    CloseIncomingConnectionPrompt(kRequest.idIncomingConnection);
}

TEST(IncomingConnectionPrompt, APromptOpenedInsideAnotherLeavesTheOuterOneReachableWhenItEnds) {
    ManualClock clock;
    IncomingPromptRequest second = kRequest;
    second.idIncomingConnection = QStringLiteral("555666777");
    const IncomingPromptAnswer outer = AnswerPrompt(kRequest, [&](TFMessageIncomingConnection& first) {
        QTimer refuseSecond;
        QObject::connect(&refuseSecond, &QTimer::timeout, [&] {
            TFMessageIncomingConnection* open = OpenIncomingConnectionPrompt();
            if (open && open != &first && open->isVisible())
                open->btnAnnulla->click();
        });
        refuseSecond.start(5);
        EXPECT_TRUE(ShowIncomingConnectionPrompt(second).aborted);
        EXPECT_EQ(OpenIncomingConnectionPrompt(), &first);
        CloseIncomingConnectionPrompt(kRequest.idIncomingConnection);
    });
    EXPECT_TRUE(outer.aborted);
}

}  // namespace
