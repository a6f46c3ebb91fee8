// Peer messages read from hostile and odd texts: what counts as the payload, for computers and
// mobile senders, and the member texts the relay hands on.

#include "server/peer_message_reader.h"

#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

QString Message(const QString& payloadMember, const QString& device = QStringLiteral("PC")) {
    return QStringLiteral("{\"msg\":\"message\",\"from\":\"1\",\"type\":\"candidate\",\"device\":\"%1\"%2}")
        .arg(device, payloadMember.isNull() ? QString() : QStringLiteral(",\"payload\":") + payloadMember);
}

}  // namespace

TEST(PeerMessageReader, WhatCountsAsThePayload) {
    struct Case {
        const char* name;
        QString text;
        PeerPayloadState state;
        QString label;  // "$.label" as text when read
    } const cases[] = {
        {"absent", Message(QString()), PeerPayloadState::None, {}},
        {"null", Message(QStringLiteral("null")), PeerPayloadState::None, {}},
        {"empty text", Message(QStringLiteral("\"\"")), PeerPayloadState::None, {}},
        {"a string holding an object", Message(QStringLiteral("\"{\\\"label\\\":3}\"")), PeerPayloadState::Read, QStringLiteral("3")},
        {"a string holding an array", Message(QStringLiteral("\"[3]\"")), PeerPayloadState::Malformed, {}},
        {"a string holding no JSON", Message(QStringLiteral("\"label 3\"")), PeerPayloadState::Malformed, {}},
        {"an embedded object from a computer", Message(QStringLiteral("{\"label\":3}")), PeerPayloadState::Malformed, {}},
        {"a number", Message(QStringLiteral("3")), PeerPayloadState::Malformed, {}},
        {"an embedded object from a mobile sender", Message(QStringLiteral("{\"label\":3}"), QStringLiteral("IOS")),
         PeerPayloadState::Read, QStringLiteral("3")},
        {"a mobile sender's text before the object", Message(QStringLiteral("\"x{\\\"label\\\":4}\""), QStringLiteral("IOS")),
         PeerPayloadState::Read, QStringLiteral("4")},
        {"a mobile sender's text without an object", Message(QStringLiteral("\"x{\""), QStringLiteral("IOS")),
         PeerPayloadState::Malformed, {}},
        {"a mobile sender's array", Message(QStringLiteral("[{\"label\":3}]"), QStringLiteral("IOS")), PeerPayloadState::Malformed, {}},
        {"a label with a fraction", Message(QStringLiteral("\"{\\\"label\\\":0.5}\"")), PeerPayloadState::Read, QStringLiteral("0.5")},
        {"a label of another kind", Message(QStringLiteral("\"{\\\"label\\\":[0]}\"")), PeerPayloadState::Read, QString()},
        {"a payload nested beyond the limit", Message(QStringLiteral("\"{\\\"a\\\":") + QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']')) + QStringLiteral("}\"")),
         PeerPayloadState::Malformed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReceivedPeerMessage> message = ReadPeerMessage(c.text);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->payloadState, c.state);
        EXPECT_EQ(PayloadText(*message, "label"), c.label);
        EXPECT_EQ(message->text, c.text);
    }
}

TEST(PeerMessageReader, AMessageNeedsATextualFromAndType) {
    const char* refused[] = {
        "", "null", "\"message\"", "{}", "{\"from\":\"1\"}", "{\"type\":\"offer\"}", "{\"from\":1,\"type\":\"offer\"}",
        "{\"from\":\"1\",\"type\":[\"offer\"]}", "{\"from\":\"\",\"type\":\"offer\"}", "{\"from\":\"1\",\"type\":\"offer\"",
    };
    for (const char* text : refused)
        EXPECT_FALSE(ReadPeerMessage(QString::fromLatin1(text))) << text;
    const auto message = ReadPeerMessage(QStringLiteral("{\"from\":\"1\",\"type\":\"offer\",\"device\":7,\"remoteguid\":\"g\"}"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->device, QString());
    EXPECT_EQ(message->guid, QStringLiteral("g"));
}
