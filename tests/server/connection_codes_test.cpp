// Connection codes: both codings, the expiry on the replaceable clock, the home page's test for a
// pasted connection string and the readers of received codes with their log lines.

#include "foundation/date_time_utils.h"
#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "foundation/text_digests.h"
#include "foundation/xor_hex_scrambler.h"
#include "server/connection_code_checks.h"
#include "server/connection_codes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kHostId = QStringLiteral("123456789");

class ConnectionCodesTest : public ::testing::Test {
protected:
    void SetUp() override { GV_DebugMode = true; }
    void TearDown() override { GV_DebugMode = false; }

    QDateTime NowUtc() const { return Clock.currentDateTime().toUTC(); }
    // A code that expires `validFor` after the clock's now.
    QString Code(CodeCoding coding, const QString& secret, std::chrono::seconds validFor = 1h, const QString& id = kHostId) const {
        return EncodeCode(JoinCodePlaintext(NowUtc().addSecs(validFor.count()), id, secret), coding);
    }

    ManualClock Clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
};

TEST_F(ConnectionCodesTest, BothCodingsRoundTripAndTheReaderTrimsTheSecret) {
    const QString digest = GetSHA256Hex(QStringLiteral("secret-1234"));
    struct Case {
        CodeCoding coding;
        QString secret;
    };
    for (const Case& c : {Case{CodeCoding::XorHex, QStringLiteral("abc1234")}, Case{CodeCoding::XorHex, QStringLiteral("0123456789")},
                          Case{CodeCoding::XorHex, QStringLiteral("p\u00e4ss/\"w\u00f6rd!")}, Case{CodeCoding::Encrypted, digest},
                          Case{CodeCoding::Encrypted, QStringLiteral("\u20ac uro")}}) {
        const QString plaintext = JoinCodePlaintext(NowUtc().addSecs(3600), kHostId, c.secret);
        ASSERT_EQ(plaintext.size(), kCodeHeaderChars + c.secret.size());
        const QString code = EncodeCode(plaintext, c.coding);
        EXPECT_EQ(DecodeCode(code, c.coding), plaintext) << c.secret.toStdString();
        const CodeReading reading = ReadCode(code, c.coding);
        EXPECT_EQ(reading.state, CodeState::Valid);
        EXPECT_EQ(reading.plain.expiry, QStringLiteral("20260315110000"));
        EXPECT_EQ(reading.plain.id, kHostId);
        EXPECT_EQ(reading.plain.secret, c.secret);
    }
    // XOR-hex: two upper-case digits per character; the encrypted coding is the shared one.
    const QString plaintext = JoinCodePlaintext(NowUtc(), kHostId, QStringLiteral("abc1234"));
    EXPECT_EQ(EncodeCode(plaintext, CodeCoding::XorHex), EncryptXorHex(plaintext));
    EXPECT_EQ(EncodeCode(plaintext, CodeCoding::XorHex).size(), 60);
    EXPECT_EQ(EncodeCode(plaintext, CodeCoding::XorHex), EncodeCode(plaintext, CodeCoding::XorHex).toUpper());
    EXPECT_EQ(DecryptString128(EncodeCode(plaintext, CodeCoding::Encrypted), QStringLiteral("R?tK&oWbvqd;e#N%8")), plaintext);

    // Blanks around the password, as another maker may leave them, are not part of it.
    const QString padded = EncodeCode(plaintext + QStringLiteral("  "), CodeCoding::XorHex);
    EXPECT_EQ(SplitCodePlaintext(DecodeCode(padded, CodeCoding::XorHex)).secret, QStringLiteral("abc1234"));
}

TEST_F(ConnectionCodesTest, ACharacterAboveU00FFDoesNotSurviveTheXorHexCoding) {
    const QString secret = QStringLiteral("pass\u20ac\u0100");  // the euro sign and A with macron
    const QString code = Code(CodeCoding::XorHex, secret);
    const QString read = ReadCode(code, CodeCoding::XorHex).plain.secret;
    EXPECT_NE(read, secret);
    EXPECT_EQ(read, QStringLiteral("pass\u00ac") + QChar(0));  // only the low bytes came through
    EXPECT_EQ(ReadCode(Code(CodeCoding::Encrypted, secret), CodeCoding::Encrypted).plain.secret, secret);
}

TEST_F(ConnectionCodesTest, ACodeIsValidUntilItsExpiryAndExpiredAtIt) {
    for (const CodeCoding coding : {CodeCoding::XorHex, CodeCoding::Encrypted}) {
        Clock.setDateTime(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        const QString code = Code(coding, QStringLiteral("abc1234"), 60s);
        EXPECT_EQ(ReadCode(code, coding).state, CodeState::Valid);
        Clock.advance(59999ms);
        EXPECT_EQ(ReadCode(code, coding).state, CodeState::Valid);
        Clock.advance(1ms);
        EXPECT_EQ(ReadCode(code, coding).state, CodeState::Expired) << "at the expiry itself";
        Clock.advance(24h);
        EXPECT_EQ(ReadCode(code, coding).state, CodeState::Expired);
    }
    // The clock's milliseconds never lengthen a code: it is made in whole seconds.
    Clock.setDateTime(QDateTime(QDate(2026, 3, 15), QTime(10, 0, 0, 900)));
    EXPECT_EQ(CodeExpiryText(CodeExpiryAfter(CT_TimeUnit::Seconds, 1)), QStringLiteral("20260315100001"));
}

TEST_F(ConnectionCodesTest, ASessionInvitationsValidityCountsInItsUnit) {
    struct Case {
        CT_TimeUnit unit;
        int64_t value;
        const char* expiry;
    };
    for (const Case& c : {Case{CT_TimeUnit::Seconds, 90, "20260315100130"}, Case{CT_TimeUnit::minutes, 5, "20260315100500"},
                          Case{CT_TimeUnit::hours, 2, "20260315120000"}, Case{CT_TimeUnit::days, 3, "20260318100000"},
                          Case{CT_TimeUnit::minutes, 0, "20260315100000"}, Case{CT_TimeUnit::hours, -4, "20260315100000"},
                          Case{CT_TimeUnit::days, 4'000'000, "99991231235959"},
                          Case{CT_TimeUnit::days, INT64_MAX, "99991231235959"}})
        EXPECT_EQ(CodeExpiryText(CodeExpiryAfter(c.unit, c.value)), QLatin1String(c.expiry)) << int(c.unit) << " " << c.value;
}

TEST_F(ConnectionCodesTest, TheHomePageRecognisesConnectionStringsOfEveryPasswordLength) {
    const auto xorHex = [&](const QString& secret, std::chrono::seconds validFor = 1h, const QString& id = kHostId) {
        return Code(CodeCoding::XorHex, secret, validFor, id);
    };
    const QString ten = xorHex(QStringLiteral("0123456789"));
    QString beyondF = ten;
    beyondF[10] = u'G';
    struct Case {
        QString text;
        bool recognised;
        const char* what;
    };
    for (const Case& c : {
             Case{xorHex(QStringLiteral("abc1234")), true, "automatic 7-character password: 60 digits"},
             Case{ten, true, "10-character password: 66 digits"},
             Case{xorHex(QStringLiteral("abcdefghijkl")), true, "12-character password: 70 digits"},
             Case{xorHex(QString()), true, "expiry and identifier alone: 46 digits"},
             Case{xorHex(QStringLiteral("abc1234"), -1h), true, "expired: the connection says so"},
             Case{ten.toLower(), true, "lower-case digits"},
             Case{QStringLiteral("  ") + ten + QStringLiteral("\n"), true, "pasted with blanks and a line end"},
             Case{beyondF, false, "66 characters with a letter beyond F"},
             Case{ten.left(65), false, "odd length"},
             Case{ten.left(44), false, "shorter than expiry and identifier"},
             Case{xorHex(QStringLiteral("abc1234"), 1h, QStringLiteral("12345678X")), false, "no nine-digit identifier"},
             Case{EncryptXorHex(QStringLiteral("20261340100000123456789secret")), false, "no date"},
             Case{QStringLiteral("123456789"), false, "a typed identifier"},
             Case{QStringLiteral("123 456 789"), false, "a typed identifier with blanks"},
             Case{QString(), false, "nothing"},
         }) {
        EXPECT_EQ(GF_IsValidConnectionString(c.text), c.recognised) << c.what;
    }
    // The hexadecimal test alone is not anchored: one run of digits anywhere is enough.
    EXPECT_TRUE(GF_IsHexText(beyondF));
    EXPECT_TRUE(GF_IsHexText(QStringLiteral("xyz 7 xyz")));
    EXPECT_FALSE(GF_IsHexText(QStringLiteral("xyz")));
}

TEST_F(ConnectionCodesTest, TheReadersOfReceivedCodesGiveTheIdentifierOrLogWhyNot) {
    const QString digest = GetSHA256Hex(QStringLiteral("secret-1234"));
    ProgramLogCapture log;
    TDateTime expiry = -1;
    EXPECT_EQ(CheckConnectionCODE(Code(CodeCoding::Encrypted, digest, 2h), expiry), kHostId);
    EXPECT_EQ(DateTimeToCompact(expiry), QStringLiteral("20260315120000")) << "local time";
    EXPECT_EQ(CheckInviteConnectionCODE(Code(CodeCoding::XorHex, QStringLiteral("abc1234"))), kHostId);
    EXPECT_TRUE(GF_isValidInviteConnString(Code(CodeCoding::Encrypted, digest)));

    struct Case {
        QString code;
        CodeCoding coding;
        const char* logged;
    };
    const QString badId = QStringLiteral("12345\n789");
    for (const Case& c : {
             Case{QString(), CodeCoding::Encrypted, "[CheckConnectionCODE] invalid id \r\n"},
             Case{Code(CodeCoding::Encrypted, digest, -60s), CodeCoding::Encrypted,
                  "[CheckConnectionCODE] String validity expired 15/03/2026 09:59"},
             Case{Code(CodeCoding::XorHex, QStringLiteral("abc1234"), 0s), CodeCoding::XorHex,
                  "[CheckConnectionCODE] String validity expired 15/03/2026 10:00"},
             Case{Code(CodeCoding::Encrypted, digest, 1h, badId), CodeCoding::Encrypted, "[CheckConnectionCODE] invalid id 12345 789"},
             Case{QStringLiteral("0G") + Code(CodeCoding::XorHex, QStringLiteral("abc1234")), CodeCoding::XorHex,
                  "[CheckConnectionCODE] EX not a code of 62 characters"},
             Case{QStringLiteral("not an encrypted code"), CodeCoding::Encrypted, "[CheckConnectionCODE] String validity expired \r\n"},
             Case{QString(kMaxCodeTextChars + 2, u'A'), CodeCoding::XorHex, "[CheckConnectionCODE] EX not a code of 4098 characters"},
         }) {
        expiry = -1;
        const QString id = c.coding == CodeCoding::XorHex ? CheckInviteConnectionCODE(c.code) : CheckConnectionCODE(c.code, expiry);
        EXPECT_TRUE(id.isEmpty()) << c.logged;
        if (c.coding == CodeCoding::Encrypted) {
            EXPECT_EQ(expiry, 0) << c.logged;
        }
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.logged))) << c.logged;
    }
    EXPECT_FALSE(GF_isValidInviteConnString(Code(CodeCoding::Encrypted, digest, -1s)));
    EXPECT_FALSE(GF_isValidInviteConnString(QStringLiteral("garbage")));
    EXPECT_TRUE(GF_isValidInviteConnString(Code(CodeCoding::Encrypted, digest, 1h, badId))) << "only the expiry counts";
}

}  // namespace
