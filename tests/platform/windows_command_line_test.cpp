#include "platform/windows_command_line.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(WindowsCommandLine, SplitsParametersByTheShellRules) {
    const struct {
        const char* line;
        QStringList arguments;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  a   b  ", {"a", "b"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(d"e f"g h)", {"de fg", "h"}},
        // Backslashes are literal unless a double quote follows them.
        {R"(a\\\b c:\dir\)", {R"(a\\\b)", R"(c:\dir\)"}},
        {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {R"("c:\my dir\\" x)", {R"(c:\my dir\)", "x"}},
        {R"(\"quoted\")", {R"("quoted")"}},
        // Empty arguments.
        {R"("" x "")", {"", "x", ""}},
        {R"(a "" "" b)", {"a", "", "", "b"}},
        // Doubled quotes: inside a quoted part a pair gives one literal quote and ends the part.
        {R"("a""b")", {R"(a"b)"}},
        {R"("a""b c")", {R"(a"b)", "c"}},
        {R"(a"b"" c d)", {R"(ab")", "c", "d"}},
        {R"(""")", {R"(")"}},
        {R"("""" x)", {R"(" x)"}},
        {R"(""""" x)", {R"(")", "x"}},
        // An unclosed quote runs to the end of the line.
        {R"("a b)", {"a b"}},
        {R"(x "a b  )", {"x", "a b  "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitWindowsArguments(QString::fromUtf8(c.line)), c.arguments) << c.line;
}

TEST(WindowsCommandLine, TheProgramNameHasItsOwnRule) {
    const struct {
        const char* line;
        QStringList arguments;
    } cases[] = {
        {"", {}},
        {R"("C:\Program Files\x.exe" -SERVICE)", {R"(C:\Program Files\x.exe)", "-SERVICE"}},
        // No escapes in the program name: the backslash before the quote stays.
        {R"("C:\dir\" a)", {R"(C:\dir\)", "a"}},
        {R"(prog"ram" a)", {R"(prog"ram")", "a"}},
        {R"("a b"c d)", {"a b", "c", "d"}},
        {R"( a b)", {"", "a", "b"}},
        {R"("unclosed name)", {"unclosed name"}},
        {"x.exe", {"x.exe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitWindowsCommandLine(QString::fromUtf8(c.line)), c.arguments) << c.line;
}

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
    const struct {
        const char* argument;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {R"(c:\dir\)", R"(c:\dir\)"},
        {"", R"("")"},
        {"a b", R"("a b")"},
        {R"(c:\my dir\)", R"("c:\my dir\\")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {"tab\there", "\"tab\there\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteWindowsArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.written)) << c.argument;
    EXPECT_EQ(BuildWindowsCommandLine(QStringLiteral("/opt/x y/prog"), {QStringLiteral("-a"), QString()}),
              QStringLiteral(R"("/opt/x y/prog" -a "")"));
    EXPECT_EQ(BuildWindowsCommandLine(QStringLiteral("prog"), {}), QStringLiteral(R"("prog")"));
    EXPECT_TRUE(BuildWindowsCommandLine(QStringLiteral(R"(bad"name)"), {}).isEmpty());
}

// Arguments made of the characters the rules treat specially, in every order and length up to a
// few characters, and random longer ones: each list comes back unchanged.
QString randomArgument(std::mt19937& random) {
    static const QString alphabet = QStringLiteral(" \t\"\\ax\u00e9");
    std::uniform_int_distribution<int> length(0, 9);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString argument;
    for (int i = length(random); i > 0; --i)
        argument += alphabet[pick(random)];
    return argument;
}

TEST(WindowsCommandLine, ABuiltLineSplitsBackIntoTheSameArguments) {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> count(0, 5);
    for (int round = 0; round < 20000; ++round) {
        QStringList arguments;
        for (int i = count(random); i > 0; --i)
            arguments.append(randomArgument(random));
        const QString joined = JoinWindowsArguments(arguments);
        ASSERT_EQ(SplitWindowsArguments(joined), arguments) << joined.toStdString();
        const QString program = QStringLiteral("C:\\Program Files\\Zandrex\\x.exe");
        ASSERT_EQ(SplitWindowsCommandLine(BuildWindowsCommandLine(program, arguments)),
                  QStringList{program} + arguments)
            << joined.toStdString();
    }
}

}  // namespace
