// The user's local wake on a real main window: its worker broadcasts from inside a network
// namespace this test makes (the test's thread enters it before the window is made, so the
// window's threads are born there), the frames are captured on the other end of its link, and the
// end message says what really happened. Nothing is ever sent on the machine's own network.

#include "tests/support/broadcast_capture_namespace.h"
#include "tests/support/finished_child_process.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/borderless_dialog.h"
#include "ui/primary_form.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class LocalWakeOnLanWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::optional<std::string> why = BroadcastCaptureNamespace::unavailable())
            GTEST_SKIP() << "cannot make a network namespace here: " << *why;
        Network = std::make_unique<BroadcastCaptureNamespace>();
        ASSERT_EQ(Network->problem(), "");
        ASSERT_TRUE(Network->enterOnThisThread()) << "the test's thread could not enter the namespace";
        Window = std::make_unique<TPrimaryForm>();
    }
    void TearDown() override {
        Window.reset();
        if (Network)
            Network->leaveOnThisThread();
        Network.reset();
    }

    // The user's wake of `list`; the message box that ends it ("title|text", OK clicked), empty
    // when none came within `wait`.
    QString WakeAndReadTheMessage(const QString& list, int waitMs = 20000) {
        return dialog_test::messageAfter([&] { Window->wakeonlan(nullptr, list, true); }, waitMs);
    }

    std::unique_ptr<BroadcastCaptureNamespace> Network;
    std::unique_ptr<TPrimaryForm> Window;
};

const QString kSent = QStringLiteral("Wake-on-lan|Wake-On-Lan command sent to the computer");
const QString kNotSent = QStringLiteral("Wake-on-lan|Unable to identify the computer on your lan");

TEST_F(LocalWakeOnLanWindow, TheEndMessageSaysWhetherAPacketWentOut) {
    // An empty list shows nothing: the first message is the next list's.
    Window->wakeonlan(nullptr, QString(), true);
    EXPECT_EQ(WakeAndReadTheMessage(QStringLiteral("not an address|AA:BB:CC:DD:EE:FF")), kSent);
    const auto frames = Network->udpFrames(2, 10s);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].port, 7);
    EXPECT_EQ(frames[1].port, 9);
    EXPECT_EQ(frames[0].payload.size(), 102);

    EXPECT_EQ(WakeAndReadTheMessage(QStringLiteral("not an address| AA-BB-CC-DD-EE-FF")), kNotSent);
    EXPECT_TRUE(Network->udpFrames(0, 0ms).empty());

    // A valid address that cannot leave this computer is no wake either.
    const QStringList noRoute = Network->runIn() + QStringList{"ip", "route", "del", "default"};
    ASSERT_EQ(RunChildToEnd(noRoute.first(), noRoute.mid(1)).exitCode, 0);
    EXPECT_EQ(WakeAndReadTheMessage(QStringLiteral("AA-BB-CC-DD-EE-FF")), kNotSent);
}

}  // namespace
