// The service pipe's stream of bare JSON objects: cut anywhere, objects back to back, malformed
// pieces skipped without losing the objects around them, nothing kept without bound.

#include "apps/zandrex_remote_service/json_object_stream.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

QStringList Commands(const QList<QJsonObject>& objects) {
    QStringList commands;
    for (const QJsonObject& object : objects)
        commands << object.value(QLatin1String("command")).toString();
    return commands;
}

struct StreamCase {
    const char* what;
    QStringList pieces;
    QStringList commands;
    int malformed;
};

TEST(JsonObjectStream, CutsTheStreamIntoObjects) {
    const StreamCase cases[] = {
        {"one object", {R"({"command":"A"})"}, {"A"}, 0},
        {"back to back, no line end", {R"({"command":"A"}{"command":"B"})"}, {"A", "B"}, 0},
        {"cut inside a key and a string", {R"({"comm)", R"(and":"A"}{"command":"B)", R"("})"}, {"A", "B"}, 0},
        {"braces and quotes inside strings", {R"({"command":"{\"}","x":"]}"})"}, {"{\"}"}, 0},
        {"cut inside an escape", {R"({"command":"a\)", R"("b"})"}, {"a\"b"}, 0},
        {"nested values", {R"({"command":"N","v":{"w":[1,{"x":2}]}})"}, {"N"}, 0},
        {"line ends and blanks between", {"{\"command\":\"A\"}\r\n  ", "\t{\"command\":\"B\"}"}, {"A", "B"}, 0},
        {"malformed skipped, next read", {R"({"command":}{"command":"B"})"}, {"B"}, 1},
        {"mismatched close skipped", {R"({"command":"A"]{"command":"B"})"}, {"B"}, 1},
        {"stray text skipped once", {R"(xyz}]} {"command":"B"})"}, {"B"}, 1},
        {"not UTF-16 safe text in a value", {QStringLiteral("{\"command\":\"\u00e9\u4e2d\"}")}, {QStringLiteral("\u00e9\u4e2d")}, 0},
    };
    for (const StreamCase& c : cases) {
        JsonObjectStream stream;
        QList<QJsonObject> objects;
        int malformed = 0;
        for (const QString& piece : c.pieces) {
            const JsonObjectStream::Read read = stream.feed(piece);
            objects << read.objects;
            malformed += int(read.malformed.size());
        }
        EXPECT_EQ(Commands(objects), c.commands) << c.what;
        EXPECT_EQ(malformed, c.malformed) << c.what;
    }
}

TEST(JsonObjectStream, AnObjectBeyondTheLimitIsDroppedAndTheStreamGoesOn) {
    JsonObjectStream stream;
    const QString huge = QStringLiteral("{\"command\":\"") + QString(JsonObjectStream::kMaxObjectChars, u'x');
    const JsonObjectStream::Read first = stream.feed(huge);
    EXPECT_TRUE(first.objects.isEmpty());
    EXPECT_EQ(first.malformed.size(), 1) << "the object dropped; its rest is stray text, not reported again";
    const JsonObjectStream::Read next = stream.feed(QStringLiteral("\"} {\"command\":\"B\"}"));
    EXPECT_EQ(Commands(next.objects), QStringList{"B"});

    // An object never closed holds at most the limit, whatever follows.
    JsonObjectStream unclosed;
    unclosed.feed(QStringLiteral("{\"command\":\"A\","));
    for (int i = 0; i < 100; ++i)
        unclosed.feed(QStringLiteral("{\"a\":") + QString(2000, u'1'));
    EXPECT_TRUE(unclosed.feed(QStringLiteral("}")).objects.isEmpty());
}

}  // namespace
