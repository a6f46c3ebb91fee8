#include "foundation/pipe_json.h"

#include <gtest/gtest.h>
#include <iterator>
#include <random>

TEST(PipeJson, MessagesAreWrittenAsTheWireHasThem) {
    PipeJson::Object message = PipeJson::command("CONNTOHOST");
    PipeJson::setText(message, "idremote", "123456789");
    PipeJson::setText(message, "password", "");
    PipeJson::setText(message, "path", "C:/Users/a b/é€");
    PipeJson::setText(message, "text", "two\r\nlines\t\"quoted\" \\");
    PipeJson::setNumber(message, "filesize", -1234567890123);
    PipeJson::setFlag(message, "found", true);
    PipeJson::setFlag(message, "state", false);
    PipeJson::setText(message, "idremote", "987654321");
    EXPECT_EQ(PipeJson::write(message),
              QString::fromUtf8(R"({"command":"CONNTOHOST","idremote":"987654321","password":"","path":"C:/Users/a b/é€",)"
                                R"("text":"two\r\nlines\t\"quoted\" \\","filesize":"-1234567890123","found":"1","state":"0"})"))
        << "command first, keys in the order set, a key set again keeps its place, / unescaped, no raw line end";

    PipeJson::Object nested = PipeJson::command("SENDCHATMSG");
    nested["chatRoomInfo"] = {{"ownerAdmin", "1"}, {"peers", {"111", "222"}}};
    EXPECT_EQ(PipeJson::write(nested), R"({"command":"SENDCHATMSG","chatRoomInfo":{"ownerAdmin":"1","peers":["111","222"]}})");
}

TEST(PipeJson, InvalidUtf8IsReplacedNotThrown) {
    PipeJson::Object message = PipeJson::command("RECLFI");
    message["namefile"] = std::string("bad\xC3\x28\xFF" "end");
    message["lone"] = std::string("\xE2\x82");
    QString text;
    EXPECT_NO_THROW(text = PipeJson::write(message));
    EXPECT_EQ(text, QString::fromUtf8("{\"command\":\"RECLFI\",\"namefile\":\"bad\xEF\xBF\xBD(\xEF\xBF\xBD" "end\",\"lone\":\"\xEF\xBF\xBD\"}"));
}

TEST(PipeJson, ValuesAreReadByPathAsText) {
    const PipeJsonReader reader(QString::fromUtf8(
        R"({"command":"PROXYINFO","found":1,"label":0,"ratio":1.5,"neg":-7,"big":12345678901234,"flag":true,"none":null,)"
        R"("proxy_host":"a\/b\u00e9","msgtopeer":{"chatRoomInfo":{"type":"H","peers":["1",2]}},)"
        R"("files":[{"filename":"x.txt","fSize":"10"},{"filename":"y"}],"empty":""})"));
    ASSERT_TRUE(reader.isObject());
    struct Case {
        const char* path;
        std::optional<QString> expected;
    } cases[] = {
        {"$.command", "PROXYINFO"},
        {"$.found", "1"},
        {"$.label", "0"},
        {"$.ratio", "1.5"},
        {"$.neg", "-7"},
        {"$.big", "12345678901234"},
        {"$.flag", "true"},
        {"$.none", "null"},
        {"$.proxy_host", QString::fromUtf8("a/bé")},
        {"$.empty", ""},
        {"$.msgtopeer.chatRoomInfo.type", "H"},
        {"$.msgtopeer.chatRoomInfo.peers", R"(["1",2])"},
        {"$.msgtopeer.chatRoomInfo.peers[1]", "2"},
        {"$.files[0].filename", "x.txt"},
        {"$.files[1].fSize", std::nullopt},
        {"$.files[2].filename", std::nullopt},
        {"$.missing", std::nullopt},
        {"$.msgtopeer.missing.type", std::nullopt},
        {"$.command.deeper", std::nullopt},
        {"$.files.filename", std::nullopt},
        {"$.files[x]", std::nullopt},
        {"$.files[1", std::nullopt},
        {"command", std::nullopt},
        {"$..command", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.text(c.path), c.expected) << c.path;
    EXPECT_EQ(reader.childCount("$.files"), 2u);
    EXPECT_EQ(reader.childCount("$.msgtopeer"), 1u);
    EXPECT_EQ(reader.childCount("$.command"), 0u);
    EXPECT_EQ(reader.textOr("$.missing"), "");
    EXPECT_TRUE(reader.has("$.empty"));
}

// Whatever a pipe peer sends, the reader neither throws nor crashes, and anything but one object
// within the limits reads as nothing.
TEST(PipeJson, HostileTextReadsAsNothing) {
    const auto nested = [](int depth) {
        return QString(R"({"a":)") + QString(depth, QChar('[')) + QString(depth, QChar(']')) + "}";
    };
    QString manyValues = "{\"a\":[";
    for (std::size_t i = 0; i <= PipeJson::kMaxTokens; ++i)
        manyValues += "0,";
    manyValues += "0]}";
    const QString cases[] = {
        "",
        "   ",
        "not json",
        "[1,2,3]",
        R"("just a string")",
        "42",
        "null",
        R"({"command":"X")",
        R"({"command":"X"} trailing)",
        R"({"command":"X"}{"command":"Y"})",
        R"({"command":"X",})",
        R"({"command":"\ud800"})",
        R"({"command":"\u00"})",
        QString(R"({"command":")") + QString(100000, QChar('[')) + "\"",
        nested(PipeJson::kMaxDepth + 1),
        nested(200000),
        QString(300000, QChar('{')),
        manyValues,
        QString::fromUtf8("{\"command\":\"a\0b\"}", 17),
    };
    for (const QString& text : cases) {
        std::optional<PipeJsonReader> reader;
        ASSERT_NO_THROW(reader.emplace(text)) << text.left(60).toStdString();
        EXPECT_FALSE(reader->isObject()) << text.left(60).toStdString();
        EXPECT_FALSE(reader->text("$.command").has_value());
    }
    EXPECT_TRUE(PipeJsonReader(nested(PipeJson::kMaxDepth - 1)).isObject()) << "nesting up to the limit is read";
    EXPECT_TRUE(PipeJsonReader(R"({"command":"[[[[{{{{"})").isObject()) << "brackets inside strings do not count";
    EXPECT_TRUE(PipeJsonReader(QString::fromUtf8("\xEF\xBB\xBF{\"command\":\"X\"}")).isObject());
}

// Random damage to a real message, as a fuzzer would do it: every read ends without an exception,
// and whatever reads as an object answers every lookup.
TEST(PipeJson, DamagedMessagesNeverBreakTheReader) {
    const std::string original =
        R"({"command":"CLIPCHANGE","files":[{"filename":"a\/b.txt","fSize":"10","type":"F"},{"Folder":"x","type":"D"}],)"
        R"("msgtopeer":{"chatRoomInfo":{"type":"H","peers":["1","2"]}},"n":-1.5e3,"t":true})";
    const std::string inserts[] = {"{", "[", "}", "]", "\"", "\\", ",", ":", "\\u", "\xC3", "\xFF", std::string(1, '\0'), "1e999", "[[[[[["};
    const auto readEverything = [](const QString& received) {
        const PipeJsonReader reader(received);
        for (const char* path : {"$.command", "$.files[1].type", "$.msgtopeer.chatRoomInfo.peers", "$.n", "$"})
            (void)reader.text(path);
        (void)reader.childCount("$.files");
    };
    std::mt19937 random(424242);
    for (int round = 0; round < 5000; ++round) {
        std::string text = original;
        for (int edits = 1 + int(random() % 4); edits > 0 && !text.empty(); --edits) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text.erase(at, 1 + random() % 8);
                break;
            case 1:
                text.insert(at, inserts[random() % std::size(inserts)]);
                break;
            default:
                text[at] = char(random() % 256);
                break;
            }
        }
        const QString received = QString::fromUtf8(text.data(), qsizetype(text.size()));
        ASSERT_NO_THROW(readEverything(received)) << text;
    }
}
