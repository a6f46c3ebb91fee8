// The program log's session lines: one wording on both sides, every outside part kept to one line.

#include "foundation/session_log_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionLogLines, StartAndEndNameThePeerWhereItIsHowLongAndWhy) {
    const SessionPeer office{.role = QStringLiteral("controller"), .id = QStringLiteral("123456789"), .name = QStringLiteral("Office PC")};
    const SessionPeer unnamed{.role = QStringLiteral("host"), .id = QStringLiteral("987 654 321"), .name = QStringLiteral("  ")};
    const struct {
        const char* name;
        QString line;
        const char* expected;
    } cases[] = {
        {"both addresses", SessionStartLine(office, QStringLiteral("203.0.113.7"), QStringLiteral("10.0.0.5")),
         "[Session] start: controller 123 456 789 (Office PC) from 203.0.113.7, LAN 10.0.0.5"},
        {"the same address twice", SessionStartLine(office, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")),
         "[Session] start: controller 123 456 789 (Office PC) from 127.0.0.1"},
        {"only the LAN address", SessionStartLine(unnamed, QString(), QStringLiteral("10.0.0.5")),
         "[Session] start: host 987 654 321 from LAN 10.0.0.5"},
        {"no address", SessionStartLine(unnamed, QString(), QString()), "[Session] start: host 987 654 321"},
        {"an hour and more", SessionEndLine(office, 3725, QStringLiteral("ended on this computer")),
         "[Session] end: controller 123 456 789 (Office PC) after 1:02:05, ended on this computer"},
        {"a clock that went back", SessionEndLine(unnamed, -4, QStringLiteral("the desktop viewer was closed")),
         "[Session] end: host 987 654 321 after 0:00:00, the desktop viewer was closed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line.toStdString(), c.expected) << c.name;
}

// A name or address from the peer cannot start a log line of its own, nor fill the log.
TEST(SessionLogLines, APeersTextsStayOnOneShortLine) {
    const SessionPeer hostile{.role = QStringLiteral("controller"), .id = QStringLiteral("111"),
                              .name = QStringLiteral("PC\n[Session] end: forged") + QString(500, QLatin1Char('x'))};
    const QString line = SessionStartLine(hostile, QStringLiteral("1.2.3.4\r\nfake"), QString());
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')));
    EXPECT_LT(line.size(), 300);
}

}  // namespace
