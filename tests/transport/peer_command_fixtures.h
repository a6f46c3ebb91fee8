#pragma once
// Shared by the peer-command tests: a file identifier, a printer that shows the members of a
// command that differ from their defaults, and the check of one received text.

#include "tests/support/qt_gtest_printers.h"
#include "transport/peer_command.h"

#include <gtest/gtest.h>
#include <ostream>

inline const QString kTestFileId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The pattern with every "ID" replaced by kTestFileId.
inline QString WithId(const char* pattern) {
    return QString::fromUtf8(pattern).replace(QLatin1String("ID"), kTestFileId);
}

inline void PrintTo(const PeerCommand& c, std::ostream* out) {
    const PeerCommand blank;
    *out << PeerCommandVerb(c.Command).toStdString() << '{';
    auto show = [&](const char* name, const auto& value, const auto& defaultValue) {
        if (value == defaultValue)
            return;
        *out << name << '=';
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
            *out << '"' << value.toStdString() << '"';
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QChar>)
            *out << '\'' << QString(value).toStdString() << '\'';
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, TransferCaller>)
            *out << int(value);
        else
            *out << value;
        *out << ' ';
    };
#define ZR_SHOW(member) show(#member, c.member, blank.member)
    ZR_SHOW(CallerType); ZR_SHOW(TransferType); ZR_SHOW(FileId); ZR_SHOW(Fname); ZR_SHOW(DestPath);
    ZR_SHOW(FileSize); ZR_SHOW(Attempt); ZR_SHOW(LungChunk); ZR_SHOW(OnFileTransfer); ZR_SHOW(OnClipboard);
    ZR_SHOW(FileCompression); ZR_SHOW(NChunks); ZR_SHOW(FCheckSum); ZR_SHOW(FLastChunkSize); ZR_SHOW(FileInUse);
    ZR_SHOW(FileAttribute); ZR_SHOW(FLastWrite); ZR_SHOW(ReqChunk); ZR_SHOW(ActChunk); ZR_SHOW(FileProg);
    ZR_SHOW(ByteReceive); ZR_SHOW(MSEcToReceiveChunk); ZR_SHOW(RealLengthLastChunk); ZR_SHOW(PeerId);
    ZR_SHOW(StatusCode); ZR_SHOW(DeviceType);
#undef ZR_SHOW
    *out << '}';
}

// Reads `received` (with "ID" standing for kTestFileId) and expects exactly `expected`.
template <class Reader>
void ExpectReadsAs(Reader read, const char* received, const PeerCommand& expected) {
    const QString text = WithId(received);
    SCOPED_TRACE(text.toStdString());
    const PeerCommandReadResult result = read(text);
    ASSERT_EQ(result.status, PeerCommandReadStatus::Read);
    EXPECT_EQ(result.command, expected);
}
