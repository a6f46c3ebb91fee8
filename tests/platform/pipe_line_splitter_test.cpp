#include "platform/pipe_line_splitter.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace {

using Pieces = std::vector<std::pair<QString, bool>>;

struct Fed {
    Pieces pieces;
    bool accepted = true;
};

// Feeds the chunks one after the other (stopping at a refusal), then ends the stream when asked.
Fed feedAll(const std::vector<std::string>& chunks, bool finish, std::size_t cap = kPipeMaxLineBytes) {
    PipeLineSplitter splitter(cap);
    Fed fed;
    const auto deliver = [&fed](const QString& text, bool eol) { fed.pieces.emplace_back(text, eol); };
    for (const std::string& chunk : chunks)
        if (!(fed.accepted = splitter.feed(chunk, deliver)))
            return fed;
    if (finish)
        splitter.finish(deliver);
    return fed;
}

const QString euro = QString::fromUtf8("\xE2\x82\xAC");
const QString replacement = QString(QChar::ReplacementCharacter);

}  // namespace

TEST(PipeLineSplitter, CutsLinesAndPiecesAsTheEventsCarryThem) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        bool finish;
        Pieces expected;
    } cases[] = {
        {"CR LF", {"abc\r\n"}, false, {{"abc", true}}},
        {"bare LF", {"abc\n"}, false, {{"abc", true}}},
        {"empty line", {"\r\n", "\n"}, false, {{"", true}, {"", true}}},
        {"several lines and a tail", {"a\r\nb\nc"}, false, {{"a", true}, {"b", true}, {"c", false}}},
        {"pieces of one line", {"ab", "cd", "ef\r\n"}, false, {{"ab", false}, {"cd", false}, {"ef", true}}},
        {"CR LF split between reads", {"ab\r", "\ncd"}, false, {{"ab", false}, {"", true}, {"cd", false}}},
        {"a CR without LF is text", {"a\r", "b\n"}, false, {{"a", false}, {"\rb", true}}},
        {"a CR before the line end stays", {"a\r\r\n"}, false, {{"a\r", true}}},
        {"a lone CR read on its own", {"\r", "\r", "\n"}, false, {{"\r", false}, {"", true}}},
        {"UTF-8 split in two", {"\xC3", "\xA9x\n"}, false, {{QString::fromUtf8("\xC3\xA9x"), true}}},
        {"UTF-8 split in three", {"p\xE2", "\x82", "\xAC\n"}, false, {{"p", false}, {euro, true}}},
        {"an invalid byte is replaced, not held", {"\xFF", "x\n"}, false, {{replacement, false}, {"x", true}}},
        {"held bytes come out at the end", {"ab\r"}, true, {{"ab", false}, {"\r", false}}},
        {"an unfinished character at the end", {"\xE2\x82"}, true, {{QString::fromUtf8("\xE2\x82"), false}}},
        {"NUL bytes are text", {std::string("a\0b\n", 4)}, false, {{QString::fromUtf8("a\0b", 3), true}}},
        {"nothing at all", {""}, true, {}},
    };
    for (const Case& c : cases) {
        const Fed fed = feedAll(c.chunks, c.finish);
        EXPECT_TRUE(fed.accepted) << c.what;
        EXPECT_EQ(fed.pieces, c.expected) << c.what;
    }
}

TEST(PipeLineSplitter, ALineBeyondTheCapIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        bool accepted;
    } cases[] = {
        {"exactly the cap", {"0123456789\r\n"}, true},
        {"the cap with its CR and LF in later reads", {"0123456789\r", "\n"}, true},
        {"one byte more in one line", {"01234567890\n"}, false},
        {"one byte more without a line end", {"01234567890"}, false},
        {"one byte more over several reads", {"012345", "6789", "0"}, false},
        {"the count starts again after each line", {"0123456789\n0123456789\n", "0123456789\n"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feedAll(c.chunks, false, 10).accepted, c.accepted) << c.what;
}

// Hostile input in random cuts: whatever the read boundaries, joining the pieces gives the same
// lines as cutting the whole stream at once.
TEST(PipeLineSplitter, ReadBoundariesNeverChangeTheLines) {
    const std::vector<std::string> alphabet = {"a", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", std::string(1, '\0')};
    std::mt19937 random(20260612);
    for (int round = 0; round < 300; ++round) {
        std::string stream;
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i)
            stream += alphabet[random() % alphabet.size()];

        QStringList expected;
        std::size_t start = 0;
        for (std::size_t end = stream.find('\n'); end != std::string::npos; end = stream.find('\n', start)) {
            std::string line = stream.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            expected.append(QString::fromUtf8(line.data(), qsizetype(line.size())));
            start = end + 1;
        }
        const QString tail = QString::fromUtf8(stream.data() + start, qsizetype(stream.size() - start));

        std::vector<std::string> chunks;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t size = 1 + random() % 7;
            chunks.push_back(stream.substr(at, size));
            at += size;
        }
        const Fed fed = feedAll(chunks, true);
        QStringList lines;
        QString pending;
        for (const auto& [text, eol] : fed.pieces) {
            pending += text;
            if (eol)
                lines.append(std::exchange(pending, QString()));
        }
        ASSERT_EQ(lines, expected) << "round " << round;
        ASSERT_EQ(pending, tail) << "round " << round;
    }
}
