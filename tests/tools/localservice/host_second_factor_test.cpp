// The host second factor's tables in the service process: bounded however many enrolments and
// tokens clients ask for, the oldest going first.

#include "tests/support/manual_clock.h"
#include "tools/localservice/host_second_factor.h"
#include "tools/localservice/totp.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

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

// A code read as its step ends is typed and sent in the next step: still taken then, never two
// steps later, and a code of the step to come is never taken.
TEST(HostSecondFactorTest, ACodeCountsInItsStepAndTheNextOnly) {
    ManualClock clock;  // at a whole minute: the start of a step
    const QString secret = NewTotpSecret();
    const QByteArray bytes = *DecodeBase32(secret);
    const int64_t stepStart = clock.currentDateTime().toSecsSinceEpoch();
    const QString code = TotpCode(bytes, stepStart);
    const struct {
        const char* name;
        std::chrono::seconds later;
        bool taken;
    } rows[] = {
        {"at once", 0s, true},          {"the step's last second", 29s, true}, {"the next step", 31s, true},
        {"the next step's end", 59s, true}, {"two steps later", 60s, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clock.setDateTime(QDateTime::fromSecsSinceEpoch(stepStart + row.later.count(), Qt::UTC));
        EXPECT_EQ(TotpCodeMatches(secret, code), row.taken);
    }
    clock.setDateTime(QDateTime::fromSecsSinceEpoch(stepStart, Qt::UTC));
    EXPECT_FALSE(TotpCodeMatches(secret, TotpCode(bytes, stepStart + 30))) << "a code of the step to come";
    EXPECT_FALSE(TotpCodeMatches(secret, QString())) << "no code";
    EXPECT_FALSE(TotpCodeMatches(QStringLiteral("not base32!"), code)) << "a damaged secret";
}

}  // namespace
