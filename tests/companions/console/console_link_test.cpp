// Console links made by the test's own encoder, decoded and judged as a start-up judges them.

#include "companions/console/console_link.h"
#include "tests/companions/console/console_link_encoder.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>
#include <ctime>

namespace {

using namespace ConsoleLinkEncoder;

const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC);

struct Expected {
    ConsoleLinkValidity validity;
    QString id;
    QString password;
};

void ExpectDecoded(const QString& link, const QDateTime& now, const Expected& expected) {
    const ConsoleLinkCommand command = ConsoleLinkCommand::fromArgument(link);
    EXPECT_EQ(CheckConsoleLink(command, now).Validity, expected.validity) << link.toStdString();
    if (expected.validity == ConsoleLinkValidity::Expired)
        return;
    EXPECT_EQ(command.Id, expected.id);
    EXPECT_EQ(command.Password, expected.password);
}

TEST(ConsoleLink, TableOfLinks) {
    const QString later = Compact(kNow.addSecs(3600));
    const struct Row {
        const char* name;
        QString link;
        Expected expected;
    } rows[] = {
        {"valid", Link(kNow.addSecs(3600), "123456789", "s3cret"), {ConsoleLinkValidity::Valid, "123456789", "s3cret"}},
        {"expired one minute ago", Link(kNow.addSecs(-60), "123456789", "s3cret"), {ConsoleLinkValidity::Expired}},
        {"expiring now", Link(kNow, "123456789", "s3cret"), {ConsoleLinkValidity::Expired}},
        {"expiring in one minute", Link(kNow.addSecs(60), "123456789", "s3cret"), {ConsoleLinkValidity::Valid, "123456789", "s3cret"}},
        {"identifier with a blank", Link(kNow.addSecs(3600), "123 45678", "s3cret"), {ConsoleLinkValidity::InvalidId, "123 45678", "s3cret"}},
        {"identifier with a letter", Link(kNow.addSecs(3600), "12345678x", "pw"), {ConsoleLinkValidity::InvalidId, "12345678x", "pw"}},
        {"trailing slash of a browser", Link(kNow.addSecs(3600), "123456789", "s3cret") + "/",
         {ConsoleLinkValidity::Valid, "123456789", "s3cret"}},
        {"blanks and controls around the password", Link(kNow.addSecs(3600), "123456789", " \t pass word \r\n"),
         {ConsoleLinkValidity::Valid, "123456789", "pass word"}},
        {"empty password", Link(kNow.addSecs(3600), "123456789", ""), {ConsoleLinkValidity::Valid, "123456789", ""}},
        {"password beyond ASCII", Link(kNow.addSecs(3600), "123456789", QStringLiteral("pässwörd€")),
         {ConsoleLinkValidity::Valid, "123456789", QStringLiteral("pässwörd€")}},
        {"undecryptable (another pass phrase)", LinkForPlain(later + "123456789pw", "another phrase"), {ConsoleLinkValidity::Expired}},
        {"not Base64 at all", "zandrexremote://%%%***", {ConsoleLinkValidity::Expired}},
        {"unreadable expiry", LinkForPlain("2026131510000012345678pw"), {ConsoleLinkValidity::Expired}},
        {"short command", LinkForPlain("2026"), {ConsoleLinkValidity::Expired}},
        {"no payload", "zandrexremote://", {ConsoleLinkValidity::Expired}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectDecoded(row.link, kNow, row.expected);
    }
}

// The expiry is an instant in UTC: whatever the local zone, one minute ahead is accepted and one
// minute ago is not; the log's text shows it in local time.
TEST(ConsoleLink, ExpiryIsJudgedAsAnInstantInAnyTimeZone) {
    for (const char* zone : {"UTC", "America/Los_Angeles", "Asia/Kolkata", "Pacific/Chatham"}) {
        SCOPED_TRACE(zone);
        ScopedEnvironment tz("TZ", std::string(zone));
        tzset();
        const QDateTime nowLocal = kNow.toLocalTime();
        ExpectDecoded(Link(kNow.addSecs(60), "123456789", "pw"), nowLocal, {ConsoleLinkValidity::Valid, "123456789", "pw"});
        ExpectDecoded(Link(kNow.addSecs(-60), "123456789", "pw"), nowLocal, {ConsoleLinkValidity::Expired});
        const ConsoleLinkCheck check =
            CheckConsoleLink(ConsoleLinkCommand::fromArgument(Link(kNow.addSecs(-60), "123456789", "pw")), nowLocal);
        EXPECT_EQ(check.ExpiryLocalText, kNow.addSecs(-60).toLocalTime().toString("dd/MM/yyyy hh:mm"));
    }
    tzset();
}

TEST(ConsoleLink, UrlSafeBase64SkipsEverythingOutsideItsAlphabet) {
    const struct Row {
        const char* text;
        QByteArray bytes;
    } rows[] = {
        {"", {}},
        {"_-8", QByteArray("\xff\xef", 2)},
        {"/aGVsbG8/", "hello"},
        {"aGV+sb=G8=/\n", "hello"},
        {"aGVsbG8x", "hello1"},
        {"a", {}},  // six bits make no byte
    };
    for (const Row& row : rows)
        EXPECT_EQ(DecodeUrlSafeBase64(QString::fromLatin1(row.text)), row.bytes) << row.text;
}

}  // namespace
