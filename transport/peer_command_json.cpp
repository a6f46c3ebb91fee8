#include "transport/peer_command_json.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "transport/peer_command_layout.h"
#include "transport/protocol/peer_codec.h"

using namespace peer_command_layout;
using nlohmann::ordered_json;

namespace {

// The catalogue's commands are flat objects of a few members, but a member may be long (a typed
// text, a path): the length cap is the largest message that arrives whole between two of our
// libraries.
constexpr OutsideJsonLimits kPeerCommandLimits{
    .maxBytes = 16 * 1024 * 1024, .maxDepth = 16, .maxValues = 4096, .maxMembersPerObject = 256};

QString DumpForLog(const ordered_json& object) {
    return OutsideTextForLog(std::string_view(object.dump(-1, ' ', false, ordered_json::error_handler_t::replace)));
}

const CommandLayout* JsonLayoutOf(const QString& verb) {
    const CommandLayout* layout = LayoutOfVerb(verb);
    return layout && layout->hasJson() ? layout : nullptr;
}

// The member's value as text, nothing when absent; `error` is set for a value that is neither a
// string nor a number (writers only write strings, but any valid JSON is accepted).
std::optional<QString> MemberText(const ordered_json& object, Member member, QString& error) {
    auto found = object.find(KeyOf(member));
    if (found == object.end() && OtherSpellingOf(member))
        found = object.find(OtherSpellingOf(member));
    if (found == object.end())
        return std::nullopt;
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number())
        return QString::fromStdString(found->dump());
    error = QStringLiteral("%1 is not a text").arg(QLatin1String(KeyOf(member)));
    return std::nullopt;
}

PeerCommandReadResult Rejected(const char* verb, const QString& reason, const ordered_json& object) {
    GF_WriteLog(QStringLiteral("[PeerCommandFromJson] %1 dropped, %2: %3")
                    .arg(QLatin1String(verb), reason, DumpForLog(object)),
                true);
    return {PeerCommandReadStatus::Rejected, true, {}};
}

}  // namespace

QString PeerCommandToJson(const PeerCommand& command) {
    const CommandLayout& layout = LayoutOf(command.Command);
    if (!layout.hasJson()) {
        GF_WriteLog(QStringLiteral("[PeerCommandToJson] %1 has no JSON form").arg(QLatin1String(layout.verb)), true);
        return {};
    }
    try {
        ordered_json object = ordered_json::object();
        object["Command"] = layout.verb;
        for (const FieldRule& rule : layout.json) {
            const QString value = WriteValue(command, rule, true);
            if (rule.omittedWhenEmpty && value.isEmpty())
                continue;
            object[KeyOf(rule.member)] = value.toStdString();
        }
        return QString::fromStdString(object.dump());
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[PeerCommandToJson] EX %1").arg(QString::fromUtf8(error.what())), true);
        return {};
    }
}

PeerCommandReadResult PeerCommandFromJson(const ordered_json& object) {
    if (!object.is_object())
        return {PeerCommandReadStatus::NotInCatalogue, true, {}};
    const auto verb = object.find("Command");
    if (verb == object.end() || !verb->is_string())
        return {PeerCommandReadStatus::NotInCatalogue, true, {}};
    const CommandLayout* layout = JsonLayoutOf(QString::fromStdString(verb->get<std::string>()));
    if (!layout)
        return {PeerCommandReadStatus::NotInCatalogue, true, {}};

    PeerCommandReadResult result{PeerCommandReadStatus::Read, true, {}};
    result.command.Command = layout->type;
    for (const FieldRule& rule : layout->json) {
        QString error;
        const std::optional<QString> raw = MemberText(object, rule.member, error);
        if (error.isEmpty())
            error = ReadValue(result.command, rule, raw, true);
        if (!error.isEmpty())
            return Rejected(layout->verb, error, object);
    }
    return result;
}

std::optional<ordered_json> JSON_ParseText(const QString& Text) {
    OutsideJsonRead read = ReadOutsideJson(Text.toStdString(), kPeerCommandLimits);
    // Named by its length alone: a refused text may still hold a password or a typed text.
    if (!read.refusal.isEmpty())
        GF_WriteLog(QStringLiteral("[JSON_ParseText] refused, %1: %2").arg(read.refusal, PeerTextForLog(Text)), true);
    if (!read.value || !read.value->is_object())
        return std::nullopt;
    return std::move(read.value);
}

namespace {

QString CallerAndIdJson(PeerCommandType type, TransferCaller CallerType, const QString& FileId) {
    return PeerCommandToJson({.Command = type, .CallerType = CallerType, .FileId = FileId});
}

}  // namespace

QString JSON_ReceiveFile(const QString& Fname, const QString& DestPath, int64_t FileSize, int32_t Attempt,
                         int32_t LungChunk, bool OnFileTransfer, bool OnClipboard) {
    return PeerCommandToJson({.Command = PeerCommandType::ReceiveFile, .Fname = Fname, .DestPath = DestPath,
                              .FileSize = FileSize, .Attempt = Attempt, .LungChunk = LungChunk,
                              .OnFileTransfer = OnFileTransfer, .OnClipboard = OnClipboard});
}

QString JSON_SendMeFile(TransferCaller CallerType, const QString& FileId, const QString& Fname, const QString& DestPath,
                        int32_t Attempt, int32_t LungChunk, bool OnFileTransfer, bool OnClipboard,
                        const QString& FileCompression) {
    return PeerCommandToJson({.Command = PeerCommandType::SendMeFile, .CallerType = CallerType, .FileId = FileId,
                              .Fname = Fname, .DestPath = DestPath, .Attempt = Attempt, .LungChunk = LungChunk,
                              .OnFileTransfer = OnFileTransfer, .OnClipboard = OnClipboard,
                              .FileCompression = FileCompression});
}

QString JSON_FileLocked(const QString& FileId, int64_t FileSize, bool OnFileTransfer) {
    return PeerCommandToJson({.Command = PeerCommandType::FileLocked, .FileId = FileId, .FileSize = FileSize,
                              .OnFileTransfer = OnFileTransfer});
}

QString JSON_InfoFile(TransferCaller CallerType, const QString& FileId, int32_t NChunks, const QString& FCheckSum,
                      int64_t FileSize, int64_t FLastChunkSize, bool FileInUse, int32_t FileAttribute,
                      const QString& FLastWrite, const QString& FileCompression, bool OnFileTransfer) {
    return PeerCommandToJson({.Command = PeerCommandType::InfoFile, .CallerType = CallerType, .FileId = FileId,
                              .FileSize = FileSize, .OnFileTransfer = OnFileTransfer,
                              .FileCompression = FileCompression, .NChunks = NChunks, .FCheckSum = FCheckSum,
                              .FLastChunkSize = FLastChunkSize, .FileInUse = FileInUse,
                              .FileAttribute = FileAttribute, .FLastWrite = FLastWrite});
}

QString JSON_FileError(TransferCaller CallerType, const QString& FileId) {
    return CallerAndIdJson(PeerCommandType::FileError, CallerType, FileId);
}

QString JSON_SendMeChunk(TransferCaller CallerType, const QString& FileId, int32_t ReqChunk, const QString& FCheckSum) {
    return PeerCommandToJson({.Command = PeerCommandType::SendMeChunk, .CallerType = CallerType, .FileId = FileId,
                              .FCheckSum = FCheckSum, .ReqChunk = ReqChunk});
}

QString JSON_SendFile(TransferCaller CallerType, const QString& FileId) {
    return CallerAndIdJson(PeerCommandType::SendFile, CallerType, FileId);
}

QString JSON_ProgFile(TransferCaller CallerType, QChar TransferType, const QString& FileId, const QString& Fname,
                      int64_t FileSize, const QString& DestPath, int64_t FileProg, int64_t ByteReceive,
                      int64_t MSEcToReceiveChunk, int64_t RealLengthLastChunk, bool OnFileTransfer, bool OnClipboard) {
    return PeerCommandToJson({.Command = PeerCommandType::ProgFile, .CallerType = CallerType,
                              .TransferType = TransferType, .FileId = FileId, .Fname = Fname, .DestPath = DestPath,
                              .FileSize = FileSize, .OnFileTransfer = OnFileTransfer, .OnClipboard = OnClipboard,
                              .FileProg = FileProg, .ByteReceive = ByteReceive,
                              .MSEcToReceiveChunk = MSEcToReceiveChunk, .RealLengthLastChunk = RealLengthLastChunk});
}

QString JSON_VerFFailed(TransferCaller CallerType, const QString& FileId, const QString& Fname, int64_t FileSize,
                        bool FileInUse, bool OnFileTransfer, bool OnClipboard, QChar TransferType) {
    return PeerCommandToJson({.Command = PeerCommandType::VerFFailed, .CallerType = CallerType,
                              .TransferType = TransferType, .FileId = FileId, .Fname = Fname, .FileSize = FileSize,
                              .OnFileTransfer = OnFileTransfer, .OnClipboard = OnClipboard,
                              .FileInUse = FileInUse});
}

QString JSON_IsVerifyEnded(TransferCaller CallerType, const QString& FileId) {
    return CallerAndIdJson(PeerCommandType::IsVerifyEnded, CallerType, FileId);
}

QString JSON_StopTransferFile(const QString& FileId) {
    return PeerCommandToJson({.Command = PeerCommandType::StopTransferFile, .FileId = FileId});
}

QString JSON_SendMeDir(const QString& Fname, const QString& DestPath) {
    return PeerCommandToJson({.Command = PeerCommandType::SendMeDir, .Fname = Fname, .DestPath = DestPath});
}

QString JSON_RCPFILE(const QString& Fname, const QString& DeviceType) {
    return PeerCommandToJson({.Command = PeerCommandType::RCPFILE, .Fname = Fname, .DeviceType = DeviceType});
}

QString JSON_FileComplete(TransferCaller CallerType, const QString& FileId) {
    return CallerAndIdJson(PeerCommandType::FileComplete, CallerType, FileId);
}

QString JSON_CheckingFile(TransferCaller CallerType, const QString& FileId) {
    return CallerAndIdJson(PeerCommandType::CheckingFile, CallerType, FileId);
}
