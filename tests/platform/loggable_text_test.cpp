// Outside text in a log line: nothing in it can break the line, hide or reorder what follows, or
// make the line long; what is plain stays as it was.

#include "platform/loggable_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggableText, EscapesWhatCouldForgeOrHideALine) {
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"plain text and a Windows path", QStringLiteral("STARTINSESSION C:\\Temp\\x"), QStringLiteral("STARTINSESSION C:\\Temp\\x")},
        {"line breaks", QStringLiteral("a\r\nb\nc"), QStringLiteral("a\\x0d\\x0ab\\x0ac")},
        {"tab, NUL, escape, delete", QString::fromUtf16(u"\t\0\x1b[2J\x7f", 7), QStringLiteral("\\x09\\x00\\x1b[2J\\x7f")},
        {"the C1 next-line control", QStringLiteral("a\u0085b"), QStringLiteral("a\\x85b")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029"), QStringLiteral("a\\u2028b\\u2029")},
        {"direction override and byte-order mark", QStringLiteral("\u202Egnp.exe\uFEFF"), QStringLiteral("\\u202egnp.exe\\ufeff")},
        {"letters of other scripts stay", QStringLiteral("\u00e9\u4e2d\u05d0"), QStringLiteral("\u00e9\u4e2d\u05d0")},
        {"a character beyond the BMP stays", QString::fromUtf16(u"x\U0001F600"), QString::fromUtf16(u"x\U0001F600")},
        {"an unpaired surrogate", QString::fromUtf16(u"x\xD800y", 3), QStringLiteral("x\\ud800y")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoggableText(c.text), c.shown) << c.what;
}

TEST(LoggableText, IsCappedWithoutCuttingAnEscapeAndSaysHowMuchWasLeftOut) {
    // 10,000 characters, control characters among them.
    QString hostile;
    for (int i = 0; i < 2000; ++i)
        hostile += QStringLiteral("ab\ncd");
    const QString shown = LoggableText(hostile);
    ASSERT_TRUE(shown.contains(u'\u2026'));
    const QString kept = shown.left(shown.indexOf(u'\u2026'));
    EXPECT_EQ(kept.size(), kLoggableTextChars);
    EXPECT_FALSE(kept.contains(u'\n'));
    // Each "\n" takes four characters shown: 200 shown characters cover 200 / 8 * 5 = 125 of the text.
    EXPECT_EQ(shown.mid(shown.indexOf(u'\u2026')), QStringLiteral("\u2026[+%1]").arg(hostile.size() - 125));

    // An escape that would pass the limit is left out whole.
    EXPECT_EQ(LoggableText(QStringLiteral("abc\n"), 5), QStringLiteral("abc\u2026[+1]"));
    EXPECT_EQ(LoggableText(QString::fromUtf16(u"ab\U0001F600"), 3), QStringLiteral("ab\u2026[+2]")) << "a pair stays whole";
    EXPECT_EQ(LoggableText(QStringLiteral("abcd"), 4), QStringLiteral("abcd")) << "exactly the limit: nothing left out";
}

}  // namespace
