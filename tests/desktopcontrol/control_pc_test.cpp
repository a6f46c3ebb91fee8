// One controller's description and flags.
#include "desktopcontrol/control_pc.h"

#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

namespace {

TControlPCDescription Description(const QString& id = QStringLiteral("444555666")) {
    return {.id = id,
            .ip = QStringLiteral("203.0.113.7"),
            .ip_lan = QStringLiteral("192.168.1.20"),
            .computer_name = QStringLiteral("DESK-7"),
            .computer_descr = QStringLiteral("Front desk"),
            .organizzation = QStringLiteral("Acme"),
            .versionRemote = QStringLiteral("4.8.0.1"),
            .Device = QStringLiteral("PC"),
            .FullVersionRemote = 40800001};
}

TEST(ControlPC, StartsAliveConnectedAndDescribed) {
    const IControlPCPtr control = TControlPC::Create(Description());
    EXPECT_EQ(control->GetIdRemote(), QStringLiteral("444555666"));
    EXPECT_TRUE(control->GetAlive());
    EXPECT_EQ(control->GetAttempt(), 0);
    EXPECT_FALSE(control->GetIsGUIActive());
    EXPECT_FALSE(control->GetDisconnected());
    EXPECT_EQ(control->GetStatus_on_interface(), TControlStatusOnInterface::SCConnected);
    EXPECT_EQ(control->GetAttemptToContact(), 0);
    EXPECT_EQ(control->GetLastContactDateTime(), 0.0);
    EXPECT_EQ(control->GetIp(), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(control->GetIpLan(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(control->GetComputer_name(), QStringLiteral("DESK-7"));
    EXPECT_EQ(control->GetComputer_descr(), QStringLiteral("Front desk"));
    EXPECT_EQ(control->GetOrganizzation(), QStringLiteral("Acme"));
    EXPECT_EQ(control->GetVersion_remote(), QStringLiteral("4.8.0.1"));
    EXPECT_EQ(control->GetDevice(), QStringLiteral("PC"));
    EXPECT_EQ(control->GetFullVersionRemote(), 40800001);
}

TEST(ControlPC, SetAliveForgetsTheUnansweredProbes) {
    const IControlPCPtr control = TControlPC::Create(Description());
    control->SetNotAlive();
    for (int i = 0; i < 3; ++i)
        control->IncAttempt();
    ASSERT_FALSE(control->GetAlive());
    ASSERT_EQ(control->GetAttempt(), 3);
    control->SetAlive();
    EXPECT_TRUE(control->GetAlive());
    EXPECT_EQ(control->GetAttempt(), 0);
    control->IncAttempt();
    control->ResetAttempt();
    EXPECT_EQ(control->GetAttempt(), 0);
}

TEST(ControlPC, BothConnectionDateFormsNameTheSameMinuteForLife) {
    // One second before the minute turns: both forms come from one stamp, never two readings.
    ManualClock clock(QDateTime(QDate(2026, 3, 15), QTime(14, 7, 59, 999)));
    const IControlPCPtr control = TControlPC::Create(Description());
    EXPECT_EQ(control->GetConnection_date(), QStringLiteral("202603151407"));
    EXPECT_EQ(control->GetConnection_dateFormatted(), QStringLiteral("15/03/2026 14:07"));
    clock.advance(std::chrono::minutes(3));
    EXPECT_EQ(control->GetConnection_date(), QStringLiteral("202603151407"));
    EXPECT_EQ(control->GetConnection_dateFormatted(), QStringLiteral("15/03/2026 14:07"));
    EXPECT_EQ(control->GetConnectionTimeMs(), 3 * 60 * 1000);
}

TEST(ControlPC, SettersChangeWhatTheyName) {
    const IControlPCPtr control = TControlPC::Create(Description());
    control->SetIsGUIActive(true);
    control->SetDisconnected(true);
    control->SetStatus_on_interface(TControlStatusOnInterface::SCDisplayed);
    control->SetIp(QStringLiteral("198.51.100.1"));
    control->SetIpLan(QStringLiteral("10.0.0.2"));
    control->SetComputer_name(QStringLiteral("LAPTOP"));
    control->SetComputer_descr(QStringLiteral("Travel"));
    control->SetOrganizzation(QStringLiteral("Other"));
    control->SetAttemptToContact(2);
    control->SetLastContactDateTime(46000.5);
    EXPECT_TRUE(control->GetIsGUIActive());
    EXPECT_TRUE(control->GetDisconnected());
    EXPECT_EQ(control->GetStatus_on_interface(), TControlStatusOnInterface::SCDisplayed);
    EXPECT_EQ(control->GetIp(), QStringLiteral("198.51.100.1"));
    EXPECT_EQ(control->GetIpLan(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(control->GetComputer_name(), QStringLiteral("LAPTOP"));
    EXPECT_EQ(control->GetComputer_descr(), QStringLiteral("Travel"));
    EXPECT_EQ(control->GetOrganizzation(), QStringLiteral("Other"));
    EXPECT_EQ(control->GetAttemptToContact(), 2);
    EXPECT_EQ(control->GetLastContactDateTime(), 46000.5);
    control->SetIsGUIActive(false);
    control->SetDisconnected(false);
    EXPECT_FALSE(control->GetIsGUIActive());
    EXPECT_FALSE(control->GetDisconnected());
}

}  // namespace
