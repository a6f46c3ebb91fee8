#include "tools/localservice/bounded_json.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

TEST(BoundedJson, ReadsObjectsOnlyAndBoundsTheirNesting) {
    const struct {
        QByteArray text;
        bool object;
    } cases[] = {
        {"{\"msg\":\"login\"}", true},
        {"  {\"a\":{\"b\":[1,2,{\"c\":\"}\"}]}}  ", true},
        {"[]", false},
        {"\"text\"", false},
        {"", false},
        {"{\"a\":\"b\"", false},
        {"{\"a\":\"\xc3\x28\"}", false},  // not UTF-8
        {"{\"a\":\"[[[[[[[[[[[[[[[[[[[[\"}", true},  // brackets inside strings do not nest
        {"{\"a\":\"\\\"[[[[[[[[[[[[[[[[[[\"}", true},
        {"{\"a\":" + QByteArray(8, '[') + QByteArray(8, ']') + "}", false},
        {"{\"a\":" + QByteArray(6, '[') + QByteArray(6, ']') + "}", true},
        {QByteArray(100000, '{'), false},
    };
    for (const auto& jsonCase : cases)
        EXPECT_EQ(ParseClientObject(jsonCase.text).has_value(), jsonCase.object) << jsonCase.text.left(40).toStdString();
}

TEST(BoundedJson, StringMembersAreStringsOrNothing) {
    const ordered_json object = ordered_json::parse(R"({"s":"x","n":5,"z":null,"o":{},"e":""})");
    EXPECT_EQ(StringMember(object, "s"), QStringLiteral("x"));
    EXPECT_EQ(StringMember(object, "e"), QString());
    EXPECT_EQ(StringMember(object, "absent"), QString());
    EXPECT_EQ(StringMember(object, "absent", std::nullopt), std::nullopt);
    for (const char* wrong : {"n", "z", "o"})
        EXPECT_EQ(StringMember(object, wrong), std::nullopt) << wrong;
}

// Random damage to real frames: whatever the parser makes of them, it returns.
TEST(BoundedJson, SurvivesMutatedFrames) {
    const QList<QByteArray> seeds = {
        R"({"msg":"login","control":"ab","id_remote":"","password_remote":"p"})",
        R"({"msg":"message","from":"1","to":"2","type":"candidate","payload":"{\"label\":0,\"id\":\"0\"}"})",
    };
    QRandomGenerator random(20261212);
    for (int round = 0; round < 20000; ++round) {
        QByteArray text = seeds[round % seeds.size()];
        for (int edit = random.bounded(1, 6); edit > 0; --edit) {
            const int at = random.bounded(text.size() + 1);
            switch (random.bounded(3)) {
            case 0: text.insert(at, char(random.bounded(256))); break;
            case 1: if (at < text.size()) text[at] = char(random.bounded(256)); break;
            default: text.truncate(at);
            }
        }
        const auto parsed = ParseClientObject(text);
        if (parsed) {
            EXPECT_TRUE(parsed->is_object());
        }
    }
}

}  // namespace
