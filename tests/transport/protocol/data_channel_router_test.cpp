// What a data channel carries, read into its kind by its tag and handed to the handler of that
// kind: every tag and list type, the clipboard's extra byte of newer peers, and what is dropped.

#include "transport/protocol/data_channel_router.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The kind's name and its payload as one text, for a table.
std::string Shown(const ReceivedPeerData& Message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, received::Text>)
                return "Text " + m.Data.toStdString();
            else if constexpr (std::is_same_v<M, received::FilesListOO>)
                return "FilesListOO " + QString(m.ListType).toStdString() + " " + m.Data.toStdString();
            else if constexpr (std::is_same_v<M, received::PrintChunk>)
                return "PrintChunk " + m.Chunk.IdFile.toStdString() + " " + std::to_string(m.Chunk.Chunk) + "/" +
                       std::to_string(m.Chunk.NumChunk) + " " + m.Chunk.Data.toStdString() + " " +
                       m.Chunk.Checksum.toStdString();
            else if constexpr (std::is_same_v<M, received::ClipboardPiece>)
                return std::string("ClipboardPiece ") + (m.Last ? "last " : "more ") + m.Text.toStdString();
            else
                return m.Data.toStdString();
        },
        Message);
}

QByteArray Utf16Piece(const char* Marker, const QString& Text) {
    const QString piece = QLatin1String(Marker) + Text;
    return QByteArray("C") + '\0' +
           QByteArray(reinterpret_cast<const char*>(piece.utf16()), piece.size() * qsizetype(sizeof(char16_t)));
}

constexpr int32_t kOldPeer = 40504004;
constexpr int32_t kNewPeer = 40800001;

TEST(DataChannelRouter, EachTagIsReadIntoItsKind) {
    const struct {
        QByteArray Message;
        int32_t Version;
        size_t Kind;  // index in ReceivedPeerData
        std::string Shown;
    } rows[] = {
        {"0|RHostInfo|", kNewPeer, 0, "Text |RHostInfo|"},
        {"0h\xC3\xA9", kNewPeer, 0, "Text h\xC3\xA9"},
        {"1chunk", kNewPeer, 1, "chunk"},
        {"2Lline\r\n", kNewPeer, 2, "line\r\n"},
        {"2Xline\r\n", kNewPeer, 2, "Xline\r\n"},  // an unknown list type stays in front
        {"2Ra<b", kNewPeer, 3, "a<b"},
        {"2Dgone", kNewPeer, 4, "gone"},
        {"2Ssend", kNewPeer, 5, "send"},
        {"7L#a#b", kNewPeer, 6, "FilesListOO L #a#b"},
        {"3|Mouse|Move|1|2|", kNewPeer, 7, "|Mouse|Move|1|2|"},
        {"4xclip", kNewPeer, 8, "clip"},  // newer peers put one byte more in front
        {"4clip", kOldPeer, 8, "clip"},
        {"9files", kNewPeer, 9, "files"},
        {"5ciao", kNewPeer, 10, "ciao"},
        {"6icon", kNewPeer, 11, "icon"},
        {"8a20260315101500123001002000004dataSUM", kNewPeer, 12, "PrintChunk a20260315101500123 1/2 data SUM"},
        {Utf16Piece("C", QStringLiteral("ab")), kNewPeer, 13, "ClipboardPiece more ab"},
        {Utf16Piece("E", QStringLiteral("c")), kNewPeer, 13, "ClipboardPiece last c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Message.toStdString());
        const std::optional<ReceivedPeerData> read = DecodeDataChannelMessage(row.Message, row.Version);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->index(), row.Kind);
        EXPECT_EQ(Shown(*read), row.Shown);
    }
}

TEST(DataChannelRouter, WhatNoKindIsIsDropped) {
    const QByteArray dropped[] = {
        QByteArray(),
        "x|RHostInfo|",
        "7",                                          // a list without its type
        "8a20260315101500123001002999999data",        // more data announced than arrived
        "8short",                                     // shorter than the print header
        QByteArray("C\0", 2),                         // a clipboard piece without its marker
    };
    for (const QByteArray& message : dropped)
        EXPECT_FALSE(DecodeDataChannelMessage(message, kNewPeer).has_value()) << message.toStdString();
}

TEST(DataChannelRouter, EachKindGoesToItsHandlerAndAnUnhandledOneIsCounted) {
    std::vector<std::string> seen;
    DataChannelRouter router;
    router.on<received::Chat>([&](const DataChannelRouter::TPeerRef&, const received::Chat& m) {
              seen.push_back("chat " + m.Data.toStdString());
          })
        .on<received::DesktopEvent>([&](const DataChannelRouter::TPeerRef&, const received::DesktopEvent& m) {
            seen.push_back("input " + m.Data.toStdString());
        });
    EXPECT_TRUE(router.Handles<received::Chat>());
    EXPECT_FALSE(router.Handles<received::Clipboard>());
    router.Route(nullptr, received::Chat{"hi"});
    router.Route(nullptr, received::DesktopEvent{"|RelSpecialKey|"});
    router.Route(nullptr, received::Clipboard{"clip"});
    router.Route(nullptr, received::Text{QStringLiteral("|RHostInfo|")});
    EXPECT_EQ(seen, (std::vector<std::string>{"chat hi", "input |RelSpecialKey|"}));
    EXPECT_EQ(router.Unrouted(), 2u);
}

}  // namespace
