// JSON from outside: limits checked on the text before any value is built, hostile nesting at
// every depth up to a whole 16 MiB message, and the bounded text that log lines show.

#include "foundation/outside_json_reader.h"

#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string Nested(std::size_t depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

std::string ObjectWithMembers(std::size_t members) {
    std::string text = "{";
    for (std::size_t i = 0; i < members; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return text + "}";
}

}  // namespace

TEST(OutsideJsonReader, WellFormedTextWithinTheLimitsReadsAsTheParserReadsIt) {
    const char* texts[] = {
        R"({"Command":"SendFile","CallerType":"C","FileId":"X"})",
        " {\"a\":[1,{\"b\":null}],\"c\":\"[{\\\"]}\"}\r\n",  // brackets and quotes inside strings
        "[]", "{}", "\"text\"", "42",
    };
    for (const char* text : texts) {
        const OutsideJsonRead read = ReadOutsideJson(text);
        ASSERT_TRUE(read.value.has_value()) << text;
        EXPECT_EQ(*read.value, nlohmann::ordered_json::parse(text)) << text;
        EXPECT_TRUE(read.refusal.isEmpty()) << text;
    }
    // Member order is kept, as the wire needs.
    EXPECT_EQ(ReadOutsideJson(R"({"z":1,"a":2})").value->dump(), R"({"z":1,"a":2})");
}

TEST(OutsideJsonReader, TextThatIsNoJsonGivesNothingAndNoRefusal) {
    for (const char* text : {"|FileError|C|x|", "{\"a\":1", "{\"a\":1} trailing", "", "{\"a\":\"\xff\"}"}) {
        const OutsideJsonRead read = ReadOutsideJson(text);
        EXPECT_FALSE(read.value.has_value()) << text;
        EXPECT_TRUE(read.refusal.isEmpty()) << text;
    }
}

TEST(OutsideJsonReader, NestingIsRefusedAboveTheLimitAtEveryDepthUpToAWholeMessage) {
    const OutsideJsonLimits limits{.maxDepth = 16};
    EXPECT_TRUE(ReadOutsideJson(Nested(16), limits).value.has_value());
    EXPECT_TRUE(ReadOutsideJson(Nested(16, R"("[[[[")"), limits).value.has_value()) << "brackets in a string";
    const std::size_t maxBytes = OutsideJsonLimits{}.maxBytes;
    const struct {
        std::string text;
        const char* what;
    } cases[] = {
        {Nested(17), "one above the limit"},
        {"{\"a\":" + Nested(1000) + "}", "inside an object"},
        {"{\"n\":" + Nested(50000) + ",\"Command\":\"FileError\",\"CallerType\":\"C\"}", "100 KB before more members"},
        {Repeated("{\"a\":", 20000) + "1" + std::string(20000, '}'), "100 KB of objects"},
        {std::string(100 * 1024, '['), "100 KB of [ never closed"},
        {std::string(maxBytes, '['), "16 MiB of ["},
        {"[\"\\\\\"" + std::string(1000, '['), "an escaped backslash ends before the quote"},
    };
    for (const auto& c : cases) {
        const OutsideJsonRead read = ReadOutsideJson(c.text, limits);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_TRUE(read.refusal.contains(QLatin1String("nested deeper than 16")))
            << c.what << ": " << read.refusal.toStdString();
    }
    // The default limits take the same 16 MiB of '[' as refused, not as a tree.
    EXPECT_FALSE(ReadOutsideJson(std::string(maxBytes, '[')).value.has_value());
}

TEST(OutsideJsonReader, LengthValueCountAndMembersPerObjectAreCapped) {
    const OutsideJsonLimits limits{.maxBytes = 4096, .maxValues = 300, .maxMembersPerObject = 100};
    const struct {
        std::string text;
        bool read;
        const char* refusal;
    } cases[] = {
        {"\"" + std::string(4094, 'x') + "\"", true, ""},
        {"\"" + std::string(4095, 'x') + "\"", false, "longer than 4096 bytes"},
        {ObjectWithMembers(100), true, ""},
        {ObjectWithMembers(101), false, "an object with more than 100 members"},
        {"[" + Repeated("0,", 200) + "0]", true, ""},  // arrays have no member cap
        {"[" + Repeated("0,", 300) + "0]", false, "more than 300 values"},
        {"[" + Repeated("[],", 300) + "[]]", false, "more than 300 values"},
        {"{\"a\":\"" + Repeated(",:", 1000) + "\"}", true, ""},  // separators in a string
    };
    for (const auto& c : cases) {
        const OutsideJsonRead read = ReadOutsideJson(c.text, limits);
        EXPECT_EQ(read.value.has_value(), c.read) << c.text.substr(0, 40);
        EXPECT_EQ(read.refusal, QLatin1String(c.refusal)) << c.text.substr(0, 40);
    }
}

TEST(OutsideJsonReader, LogTextIsABoundedSingleLinePrefix) {
    EXPECT_EQ(OutsideTextForLog(u"short text"), QStringLiteral("short text"));
    EXPECT_EQ(OutsideTextForLog(u"a\r\n[Fake] line\tb\x7f", 100), QStringLiteral("a  [Fake] line b "));
    EXPECT_EQ(OutsideTextForLog(QString(5000, u'x'), 10), QStringLiteral("xxxxxxxxxx... (5000 characters)"));
    // A surrogate pair is never cut in half.
    const QString pairs = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // two characters, four units
    EXPECT_EQ(OutsideTextForLog(pairs, 3), QString::fromUtf8("\xF0\x9F\x98\x80... (4 characters)"));
    // Bytes: only the part shown is decoded.
    EXPECT_EQ(OutsideTextForLog(std::string_view("\xC3\xA9t\xC3\xA9")), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    const std::string huge(16 * 1024 * 1024, 'y');
    EXPECT_EQ(OutsideTextForLog(std::string_view(huge), 4), QStringLiteral("yyyy... (16777216 bytes)"));
}
