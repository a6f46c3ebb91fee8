// The host second factor's tables in the service process: bounded however many enrolments and
// tokens clients ask for, the oldest going first.

#include "tests/support/manual_clock.h"
#include "tools/localservice/host_second_factor.h"
#include "tools/localservice/totp.h"

#include <gtest/gtest.h>

namespace {

TEST(HostSecondFactorTest, EnrolmentsAndTokensStayBoundedTheOldestGoingFirst) {
    ManualClock clock;  // at a whole minute: the few seconds the test moves stay in one code's step
    HostSecondFactor table;
    const HostSecondFactor::Enrolment first = table.beginEnrolment("100000001");
    HostSecondFactor::Enrolment last;
    for (size_t made = 0; made < HostSecondFactor::kMaxPending; ++made) {
        clock.advance(std::chrono::milliseconds(1));
        last = table.beginEnrolment("100000002");
    }
    EXPECT_FALSE(table.confirmEnrolment(first.cookie, CurrentTotpCode(first.secret))) << "the oldest went";
    EXPECT_TRUE(table.confirmEnrolment(last.cookie, CurrentTotpCode(last.secret)));
    EXPECT_TRUE(table.required("100000002"));

    const QString code = CurrentTotpCode(table.secretOf("100000002"));
    const QString oldest = *table.issueToken("100000002", code);
    QString newest;
    for (size_t made = 0; made < HostSecondFactor::kMaxPending; ++made) {
        clock.advance(std::chrono::milliseconds(1));
        newest = *table.issueToken("100000002", code);
    }
    EXPECT_EQ(table.spendToken("100000002", oldest), HostSecondFactor::TokenCheck::Invalid);
    EXPECT_EQ(table.spendToken("100000002", newest), HostSecondFactor::TokenCheck::Valid);
    EXPECT_EQ(table.spendToken("100000002", newest), HostSecondFactor::TokenCheck::Invalid) << "single use";
    EXPECT_EQ(table.spendToken("100000002", ""), HostSecondFactor::TokenCheck::Missing);
}

}  // namespace
