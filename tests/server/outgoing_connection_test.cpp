#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "foundation/text_digests.h"
#include "server/connection_attempt_thread.h"
#include "server/connection_attempt_wake.h"
#include "server/last_password_cache.h"
#include "server/outgoing_connection_texts.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct QualityCase {
    const char* version;
    const char* device;
    TZRTCVideoQualty setting;
    TZRTCVideoQualty expected;
};

TEST(OutgoingConnectionQuality, OnlyOldPcHostsUnderPoorAreAskedForLower) {
    const QualityCase cases[] = {
        {"4.6.9.1", "PC", VQ_Poor, VQ_Lower},
        {"4.7.3.9", "PC", VQ_Poor, VQ_Lower},
        {"3.9.9.0", "PC", VQ_Poor, VQ_Lower},
        {"4.7.4.0", "PC", VQ_Poor, VQ_Poor},
        // Newer hosts whose minor or release number is small are not old.
        {"4.8.0.0", "PC", VQ_Poor, VQ_Poor},
        {"5.0.0.0", "PC", VQ_Poor, VQ_Poor},
        {"5.6.1.0", "PC", VQ_Poor, VQ_Poor},
        {"4.6.9.1", "IOS", VQ_Poor, VQ_Poor},
        {"4.6.9.1", "PC", VQ_Medium, VQ_Medium},
        // Not four numbers: left alone; a part that is no number counts 0.
        {"4.6.9", "PC", VQ_Poor, VQ_Poor},
        {"4.x.9.1", "PC", VQ_Poor, VQ_Lower},
        {"", "PC", VQ_Poor, VQ_Poor},
    };
    for (const QualityCase& c : cases)
        EXPECT_EQ(ChooseVideoQuality(QString::fromLatin1(c.device), c.setting, QString::fromLatin1(c.version)), c.expected)
            << c.version << " " << c.device;
}

TEST(OutgoingConnectionQuality, InitSettingNamesFallBackToMedium) {
    EXPECT_EQ(InitVideoSettingName(VQ_Poor), QStringLiteral("VQ_Poor"));
    EXPECT_EQ(InitVideoSettingName(VQ_Highest), QStringLiteral("VQ_Highest"));
    EXPECT_EQ(InitVideoSettingName(VQ_NONE), QStringLiteral("VQ_Medium"));
    EXPECT_EQ(InitVideoSettingName(VQ_Ultra), QStringLiteral("VQ_Medium"));
}

TEST(OutgoingConnectionTexts, TargetsAndMessages) {
    EXPECT_EQ(NineDigitTarget(QStringLiteral("123 456 789")), QStringLiteral("123456789"));
    EXPECT_TRUE(NineDigitTarget(QStringLiteral("12345678")).isEmpty());
    EXPECT_TRUE(NineDigitTarget(QStringLiteral("12345678a")).isEmpty());

    EXPECT_EQ(WhereIsHostFailureText(QStringLiteral("X"), QString()), QStringLiteral("Generic Server Error. Try again later"));
    EXPECT_EQ(WhereIsHostFailureText(QStringLiteral("X"), QStringLiteral("secure channel (12175)")),
              QStringLiteral("You should enable the TLS 1.1 and TLS 1.2 protocols"));
    EXPECT_EQ(WhereIsHostFailureText(QStringLiteral("HNOTF"), QStringLiteral("secure channel (12175)")),
              QStringLiteral("Target computer not found or incorrect password"));
    EXPECT_EQ(WhereIsHostFailureText(QStringLiteral("MFA_INVALID"), QString()), QStringLiteral("Verification code not valid"));

    TNewConnectionParam attempt;
    attempt.IdTHost = QStringLiteral("123456789");
    attempt.SetErrorCode(QStringLiteral("IDIPNOTALLOWED "));
    EXPECT_EQ(ConnectionFailureText(false, attempt), QStringLiteral("You are not allowed to connect to 123 456 789"));
    EXPECT_EQ(ConnectionFailureText(true, attempt), QStringLiteral("Operation aborted by the user"));
    attempt.SetErrorCode(QStringLiteral("NOVIEWER"));
    EXPECT_EQ(ConnectionFailureText(false, attempt),
              QStringLiteral("Unable to connect to 123 456 789. Please wait a few minutes before you try again"));

    EXPECT_EQ(ConnectionProgressText(5s, QStringLiteral("123456789")),
              QStringLiteral("00:05 - Connection in progress with 123 456 789 ..."));
    EXPECT_EQ(ConnectionProgressText(3725s, QStringLiteral("123456789")).left(5), QStringLiteral("02:05"));
}

class LastPasswordCache : public ::testing::Test {
protected:
    void TearDown() override { GV_LastPasswords = QMap<QString, CT_lastPswdWithExpire>{}; }
    ManualClock TestClock;
};

TEST_F(LastPasswordCache, GivesTheDigestOnceAndStoresItEncrypted) {
    SetLastHostPwd(QStringLiteral("123456789"), QStringLiteral("secret"), QStringLiteral("0"));
    const CT_lastPswdWithExpire stored = GV_LastPasswords.get().value(QStringLiteral("123456789"));
    EXPECT_NE(stored.pswd, GetSHA256Hex(QStringLiteral("secret")));
    EXPECT_EQ(DecryptWithMachineKey(stored.pswd), GetSHA256Hex(QStringLiteral("secret")));

    EXPECT_EQ(GetLastHostPwd(QStringLiteral("123456789")), GetSHA256Hex(QStringLiteral("secret")));
    EXPECT_TRUE(GetLastHostPwd(QStringLiteral("123456789")).isEmpty());

    // An already hashed password is kept as it is.
    SetLastHostPwd(QStringLiteral("987654321"), QStringLiteral("ABCDEF"), QStringLiteral("1"));
    EXPECT_EQ(GetLastHostPwd(QStringLiteral("987654321")), QStringLiteral("ABCDEF"));
}

TEST_F(LastPasswordCache, AnExpiredEntryIsEmptyAndGone) {
    SetLastHostPwd(QStringLiteral("123456789"), QStringLiteral("secret"), QStringLiteral("0"));
    SetLastHostPwd(QStringLiteral("111222333"), QStringLiteral("other"), QStringLiteral("0"));
    TestClock.advance(std::chrono::seconds(kLastPasswordLifetimeSeconds - 2));
    EXPECT_FALSE(GetLastHostPwd(QStringLiteral("111222333")).isEmpty());
    TestClock.advance(3s);
    EXPECT_TRUE(GetLastHostPwd(QStringLiteral("123456789")).isEmpty());
    EXPECT_FALSE(GV_LastPasswords.get().contains(QStringLiteral("123456789")));
}

// The connection thread runs on the test's own thread; each of its sleeps moves the clock on.
class ConnectionAttempt : public ::testing::Test {
protected:
    void SetUp() override {
        TestClock.advanceWhenSleeping(std::this_thread::get_id());
        GV_NewConnectionParam.update([](TNewConnectionParam& attempt) {
            attempt = TNewConnectionParam{};
            attempt.IdTHost = QStringLiteral("123456789");
        });
        GV_ConnectionAttemptInProgress = true;
        Parts.answer = [this](const QString&, TZRTCVideoQualty) {
            InitTimes.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start));
            ++InitCount;
            if (OnInit)
                OnInit(InitTimes.size());
        };
        Parts.showFailure = [this](const QString& message) { Failures.push_back(message); };
        Parts.abort = &Abort;
    }
    void TearDown() override {
        TestClock.advanceWhenSleeping({});
        GV_NewConnectionParam = TNewConnectionParam{};
        GV_LastPeer = QString();
    }

    bool Run(const QString& device) {
        Start = Clock::now();
        const bool answered = RunConnectionAttempt(QStringLiteral("123456789"), device, VQ_Medium, Parts);
        Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start);
        EXPECT_FALSE(GV_ConnectionAttemptInProgress);
        return answered;
    }

    ManualClock TestClock;
    IClock::TimePoint Start;
    std::chrono::milliseconds Elapsed{};
    std::atomic<bool> Abort{false};
    ConnectionAttemptParts Parts;
    std::function<void(size_t)> OnInit;
    std::vector<std::chrono::milliseconds> InitTimes;
    std::atomic<int> InitCount{0};
    std::vector<QString> Failures;
};

TEST_F(ConnectionAttempt, ASilentPcHostFailsAfterSixtySeconds) {
    EXPECT_FALSE(Run(QStringLiteral("PC")));
    EXPECT_EQ(InitTimes.size(), 1u);
    EXPECT_EQ(Elapsed, kAnswerWait);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0], QStringLiteral("Unable to connect to 123 456 789. Please wait a few minutes before you try again"));
    EXPECT_TRUE(GV_NewConnectionParam.get().Error);
}

TEST_F(ConnectionAttempt, ASilentMobileHostIsCalledEveryFiveSecondsThenRefused) {
    EXPECT_FALSE(Run(QStringLiteral("IOS")));
    ASSERT_EQ(InitTimes.size(), 12u);
    EXPECT_EQ(InitTimes[0], 0ms);
    for (size_t i = 1; i < InitTimes.size(); ++i)
        EXPECT_EQ(InitTimes[i] - InitTimes[i - 1], kMobileInitRepeat);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0], QStringLiteral("Unable to connect to 123 456 789. The device refused to connect"));
    EXPECT_EQ(Elapsed, kAnswerWait);
}

TEST_F(ConnectionAttempt, AMobileHostThatSpeaksIsWaitedForAsAPc) {
    OnInit = [](size_t count) {
        if (count == 3) {
            GV_LastPeer = QStringLiteral("123456789");
            GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.ResponceReceived = true; });
        }
    };
    EXPECT_TRUE(Run(QStringLiteral("IOS")));
    EXPECT_TRUE(Failures.empty());
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
    EXPECT_FALSE(GV_NewConnectionParam.get().Error);
}

struct EndCase {
    const char* name;
    const char* errorType;
    bool answer;
    bool abort;
    const char* message;  // empty when the attempt succeeds
};

// Each ending is written 2 s into the wait, as the relay, the signalling link or the dialog would
// write it, and wakes the attempt: it ends at that very time of the clock, although each of its
// sleeps would move the clock on. An attempt that looked again after a pause would end later.
TEST_F(ConnectionAttempt, EachEndingEndsTheWaitWhenItIsWritten) {
    const EndCase cases[] = {
        {"answer", "", true, false, ""},
        {"not found", "IDNOTFOUND", false, false, "Unable to connect to 123 456 789. Target computer not found"},
        {"refused", "IDIPNOTALLOWED ", false, false, "You are not allowed to connect to 123 456 789"},
        {"no viewer", "NOVIEWER", false, false, "Unable to connect to 123 456 789. Please wait a few minutes before you try again"},
        {"abort", "", false, true, "Operation aborted by the user"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Failures.clear();
        InitTimes.clear();
        InitCount = 0;
        Abort = false;
        GV_NewConnectionParam.update([](TNewConnectionParam& attempt) {
            attempt.SetErrorCode(QString());
            attempt.ResponceReceived = false;
        });
        std::thread writer([&] {
            while (InitCount == 0)
                std::this_thread::sleep_for(1ms);
            TestClock.advance(2000ms);
            if (c.abort)
                Abort = true;
            else
                GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
                    attempt.SetErrorCode(QLatin1String(c.errorType));
                    attempt.ResponceReceived = c.answer;
                });
            NotifyConnectionAttempt();
        });
        EXPECT_EQ(Run(QStringLiteral("PC")), c.answer);
        writer.join();
        EXPECT_EQ(Elapsed, 2000ms);
        if (c.answer) {
            EXPECT_TRUE(Failures.empty());
            continue;
        }
        ASSERT_EQ(Failures.size(), 1u);
        EXPECT_EQ(Failures[0], QString::fromLatin1(c.message));
    }
}

// A wake-up that changed nothing the attempt waits for (another host's line, a stray abort of
// nothing) leaves it waiting for its limit.
TEST_F(ConnectionAttempt, AWakeUpWithoutAnEndingKeepsWaiting) {
    std::thread writer([&] {
        while (InitCount == 0)
            std::this_thread::sleep_for(1ms);
        TestClock.advance(2000ms);
        GV_LastPeer = QStringLiteral("987654321");
        NotifyConnectionAttempt();
    });
    EXPECT_FALSE(Run(QStringLiteral("PC")));
    writer.join();
    EXPECT_EQ(Elapsed, kAnswerWait);
    EXPECT_EQ(Failures.size(), 1u);
}

}  // namespace
