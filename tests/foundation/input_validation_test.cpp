#include "foundation/input_validation.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

TEST(InputValidation, IdentifiersAreNineDigitsWithBlanksIgnored) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"123456789", true},  {"123 456 789", true}, {" 123  456789 ", true}, {"12345678", false},
        {"12345678a", false}, {"1234567890", false}, {"", false},             {"123-456-789", false},
        {"١٢٣٤٥٦٧٨٩", false},  // Arabic-Indic digits are not decimal digits of an identifier
    };
    for (const auto& c : cases)
        EXPECT_EQ(GF_IsValidIDRemote(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(InputValidation, Ipv4SplitsStrictlyAtDotsIntoFourOctets) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"192.168.1.10", true}, {"0.0.0.0", true},     {"255.255.255.255", true}, {"10.0.0", false},
        {"10.0.0.256", false},  {"10.0.-1.1", false},  {"10..0.1", false},        {"10.0.0.1.", false},
        {"10.0.0.1 ", false},   {"10 .0.0.1", false},  {"1.2.3.4.5", false},      {"a.b.c.d", false},
        {"", false},            {"+1.2.3.4", false},   {"99999999999.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GF_IsValidIPv4(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(InputValidation, TargetIsAnIdentifierOrAnAddress) {
    EXPECT_TRUE(GF_IsValidIDOrIP(QStringLiteral("123 456 789")));
    EXPECT_TRUE(GF_IsValidIDOrIP(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(GF_IsValidIDOrIP(QStringLiteral("localhost")));
}

TEST(InputValidation, PasswordNeedsMoreThanThreeCharacters) {
    EXPECT_FALSE(GF_IsPasswordLongEnough(QStringLiteral("abc")));
    EXPECT_TRUE(GF_IsPasswordLongEnough(QStringLiteral("abcd")));
    EXPECT_FALSE(GF_IsPasswordLongEnough(QString()));
}
