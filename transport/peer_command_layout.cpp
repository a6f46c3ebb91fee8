#include "transport/peer_command_layout.h"

#include <array>
#include <limits>
#include <type_traits>
#include <variant>

namespace peer_command_layout {

namespace {

using MemberPointer = std::variant<QString PeerCommand::*, QChar PeerCommand::*, int32_t PeerCommand::*,
                                   int64_t PeerCommand::*, bool PeerCommand::*, TransferCaller PeerCommand::*>;

struct MemberInfo {
    Member member;
    const char* key;
    const char* otherSpelling;  // older readers and writers spell a few keys differently
    MemberPointer pointer;
};

constexpr std::array kMembers{
    MemberInfo{Member::CallerType, "CallerType", nullptr, &PeerCommand::CallerType},
    MemberInfo{Member::TransferType, "TransferType", nullptr, &PeerCommand::TransferType},
    MemberInfo{Member::FileId, "FileId", nullptr, &PeerCommand::FileId},
    MemberInfo{Member::Fname, "Fname", "FName", &PeerCommand::Fname},
    MemberInfo{Member::DestPath, "DestPath", nullptr, &PeerCommand::DestPath},
    MemberInfo{Member::FileSize, "FileSize", nullptr, &PeerCommand::FileSize},
    MemberInfo{Member::Attempt, "Attempt", nullptr, &PeerCommand::Attempt},
    MemberInfo{Member::LungChunk, "LungChunk", nullptr, &PeerCommand::LungChunk},
    MemberInfo{Member::OnFileTransfer, "OnFileTransfer", nullptr, &PeerCommand::OnFileTransfer},
    MemberInfo{Member::OnClipboard, "OnClipboard", "onClipboard", &PeerCommand::OnClipboard},
    MemberInfo{Member::FileCompression, "FileCompression", nullptr, &PeerCommand::FileCompression},
    MemberInfo{Member::NChunks, "NChunks", nullptr, &PeerCommand::NChunks},
    MemberInfo{Member::FCheckSum, "FCheckSum", nullptr, &PeerCommand::FCheckSum},
    MemberInfo{Member::FLastChunkSize, "FLastChunkSize", nullptr, &PeerCommand::FLastChunkSize},
    MemberInfo{Member::FileInUse, "FileInUse", nullptr, &PeerCommand::FileInUse},
    MemberInfo{Member::FileAttribute, "FileAttribute", nullptr, &PeerCommand::FileAttribute},
    MemberInfo{Member::FLastWrite, "FLastWrite", nullptr, &PeerCommand::FLastWrite},
    MemberInfo{Member::ReqChunk, "ReqChunk", nullptr, &PeerCommand::ReqChunk},
    MemberInfo{Member::ActChunk, "ActChunk", nullptr, &PeerCommand::ActChunk},
    MemberInfo{Member::FileProg, "FileProg", nullptr, &PeerCommand::FileProg},
    MemberInfo{Member::ByteReceive, "ByteReceive", nullptr, &PeerCommand::ByteReceive},
    MemberInfo{Member::MSEcToReceiveChunk, "MSEcToReceiveChunk", nullptr, &PeerCommand::MSEcToReceiveChunk},
    MemberInfo{Member::RealLengthLastChunk, "RealLengthLastChunk", nullptr, &PeerCommand::RealLengthLastChunk},
    MemberInfo{Member::PeerId, "PeerId", nullptr, &PeerCommand::PeerId},
    MemberInfo{Member::StatusCode, "StatusCode", nullptr, &PeerCommand::StatusCode},
    MemberInfo{Member::DeviceType, "DeviceType", nullptr, &PeerCommand::DeviceType},
};

constexpr bool MembersFollowTheEnum() {
    for (size_t i = 0; i < kMembers.size(); ++i)
        if (static_cast<size_t>(kMembers[i].member) != i)
            return false;
    return kMembers.size() == static_cast<size_t>(Member::DeviceType) + 1;
}
static_assert(MembersFollowTheEnum(), "kMembers must list every Member in enum order");

const MemberInfo& InfoOf(Member member) { return kMembers[static_cast<size_t>(member)]; }

FieldRule F(Member member) { return FieldRule{member}; }

// The catalogue. For each command: its JSON members after "Command" and its text fields after
// the verb, each in the order written, with the defaults a reader gives a missing or unusable
// value. Fields without a default are required: a message without them is dropped. Then what the
// command asks of the side that receives it, and whether its contact is heard of; a command
// without them is a step of a transfer under way, which the engine finds in its own lists.
std::vector<CommandLayout> BuildLayouts() {
    using enum Member;
    using enum PeerCommandType;
    using A = PeerAction;
    constexpr int64_t kChunk = kFileTransferChunkLength;
    constexpr CommandStanding kContact{.contact = true};
    const std::vector<FieldRule> callerAndId{F(CallerType), F(FileId)};
    return {
        {ReceiveFile, "ReceiveFile", Forms::Both,
         {F(Fname), F(DestPath).omittedIfEmpty().whenAbsent(), F(FileSize).whenAbsent(0).whenNotNumber(0),
          F(Attempt).whenAbsent(1).whenNotNumber(1), F(LungChunk).whenAbsent(kChunk).whenNotNumber(1),
          F(OnFileTransfer).whenAbsent(1), F(OnClipboard).whenAbsent(0)},
         {F(Fname), F(DestPath), F(Attempt).whenAbsent(1).whenNotNumber(1),
          F(LungChunk).whenAbsent(kChunk).whenNotNumber(kChunk), F(FileSize).whenAbsent(0).whenNotNumber(0),
          F(OnFileTransfer).zeroIsTrue().whenAbsent(1), F(OnClipboard).zeroIsTrue().whenAbsent(0)},
         {A::FileWrite, A::ClipboardFileWrite}},
        {SendMeFile, "SendMeFile", Forms::Both,
         {F(CallerType), F(FileId), F(Fname), F(DestPath).omittedIfEmpty().whenAbsent(),
          F(Attempt).whenAbsent(1).whenNotNumber(1), F(LungChunk).whenAbsent(0).whenNotNumber(1),
          F(OnFileTransfer).whenAbsent(1), F(OnClipboard).whenAbsent(0), F(FileCompression).whenAbsent()},
         {F(CallerType), F(Fname), F(FileId), F(DestPath), F(Attempt).whenAbsent(1).whenNotNumber(1),
          F(LungChunk).whenAbsent(1).whenNotNumber(1), F(OnFileTransfer).zeroIsTrueUnlessOne().whenAbsent(1),
          F(OnClipboard).zeroIsTrue().whenAbsent(0), F(FileCompression).whenAbsent()},
         {A::FileRead, A::ClipboardFileRead}, true},
        {FileLocked, "FileLocked", Forms::Both,
         {F(FileId), F(FileSize).whenAbsent(0).whenNotNumber(0), F(OnFileTransfer).whenAbsent(1)},
         {F(FileId), F(OnFileTransfer).zeroIsTrueUnlessOne().whenAbsent(1),
          F(FileSize).whenAbsent(0).whenNotNumber(0)},
         kContact},
        // A chunk count or size that is not a number would close the transfer as an empty
        // file, so both are required numbers in both forms.
        {InfoFile, "InfoFile", Forms::Both,
         {F(CallerType), F(FileId), F(NChunks), F(FCheckSum).whenAbsent(), F(FileSize),
          F(FLastChunkSize).whenAbsent(0).whenNotNumber(0), F(FileInUse).whenAbsent(0),
          F(FileAttribute).whenAbsent(0).whenNotNumber(0), F(FLastWrite).whenAbsent(),
          F(FileCompression).whenAbsent(), F(OnFileTransfer).whenAbsent(1)},
         {F(CallerType), F(FileId), F(NChunks), F(FCheckSum), F(FileSize), F(FLastChunkSize).whenNotNumber(0),
          F(FileInUse).zeroIsTrue(), F(FileAttribute).whenNotNumber(0), F(OnFileTransfer).zeroIsTrueUnlessOne(),
          F(FLastWrite).whenAbsent(), F(FileCompression).whenAbsent()}},
        {FileError, "FileError", Forms::Both, callerAndId, callerAndId},
        {SendMeChunk, "SendMeChunk", Forms::Both,
         {F(CallerType), F(FileId), F(ReqChunk).whenNotNumber(0), F(FCheckSum).whenAbsent()},
         {F(CallerType), F(FileId), F(ReqChunk).whenNotNumber(0), F(FCheckSum)}},
        {Checkusum10OK, "Checkusum10OK", Forms::TextWrittenBoth,
         {F(CallerType), F(FileId), F(ActChunk).whenNotNumber(0)},
         {F(CallerType), F(FileId), F(ActChunk).whenNotNumber(0)}},
        {SendFile, "SendFile", Forms::Both, callerAndId, callerAndId},
        {ProgFile, "ProgFile", Forms::Both,
         {F(CallerType), F(TransferType).whenAbsent(), F(FileId), F(Fname).whenAbsent(),
          F(FileSize).whenAbsent(0).whenNotNumber(0), F(DestPath).whenAbsent(),
          F(FileProg).whenAbsent(0).whenNotNumber(0), F(ByteReceive).whenAbsent(0).whenNotNumber(0),
          F(MSEcToReceiveChunk).whenAbsent(0).whenNotNumber(0),
          F(RealLengthLastChunk).whenAbsent(0).whenNotNumber(0), F(OnFileTransfer).whenAbsent(1),
          F(OnClipboard).whenAbsent(0)},
         {F(FileId), F(PeerId), F(FileSize).whenNotNumber(0), F(Fname), F(DestPath), F(TransferType),
          F(ByteReceive).whenNotNumber(0), F(FileProg).whenNotNumber(0), F(OnClipboard), F(CallerType),
          F(MSEcToReceiveChunk).whenAbsent(0).whenNotNumber(0),
          F(RealLengthLastChunk).whenAbsent(0).whenNotNumber(0), F(OnFileTransfer).whenAbsent(0)},
         kContact},
        {CheckingFile, "CheckingFile", Forms::Both, callerAndId, callerAndId},
        {FileComplete, "FileComplete", Forms::Both,
         {F(FileId), F(CallerType)},
         {F(CallerType), F(FileId), F(StatusCode).omittedIfEmpty().whenAbsent()}},
        {VerFFailed, "VerFFailed", Forms::Both,
         {F(CallerType), F(FileId), F(Fname).whenAbsent(), F(FileSize).whenAbsent(0).whenNotNumber(0),
          F(FileInUse).whenAbsent(0), F(OnFileTransfer).whenAbsent(1), F(OnClipboard).whenAbsent(0),
          F(TransferType).whenAbsent()},
         {F(CallerType), F(FileId), F(FileInUse).zeroIsTrue().whenAbsent(0), F(Fname).whenAbsent(),
          F(FileSize).whenAbsent(0).whenNotNumber(0), F(TransferType).whenAbsent(),
          F(OnFileTransfer).whenAbsent(1), F(OnClipboard).whenAbsent(0)}},
        {IsVerifyEnded, "IsVerifyEnded", Forms::Both, callerAndId, callerAndId},
        {StopTransferFile, "StopTransferFile", Forms::Both, {F(FileId)}, {F(FileId)}},
        {SendMeDir, "SendMeDir", Forms::Both, {F(Fname), F(DestPath).whenAbsent()}, {F(Fname), F(DestPath)},
         {A::FileRead, A::FileRead}},
        {RCPFILE, "RCPFILE", Forms::Both, {F(Fname), F(DeviceType)}, {F(Fname), F(DeviceType)},
         {A::ClipboardFileRead, A::ClipboardFileRead, true}},
        {STDDFI, "STDDFI", Forms::TextOnly, {}, {F(FileId)}, kContact},
        {STCLFI, "STCLFI", Forms::TextOnly, {}, {F(FileId)}, kContact},
        {STRECLI, "STRECLI", Forms::TextOnly, {}, {F(FileId).whenAbsent()}, kContact},
    };
}

bool ReadFlag(const QString& raw, TextFlag flag, bool jsonForm) {
    if (jsonForm)
        return raw == QLatin1String("1");
    switch (flag) {
    case TextFlag::OneIsTrue: return raw == QLatin1String("1");
    case TextFlag::ZeroIsTrue: return raw == QLatin1String("0");
    case TextFlag::ZeroIsTrueUnlessOne: return raw != QLatin1String("1");
    }
    return false;
}

QString WriteFlag(bool value, TextFlag flag, bool jsonForm) {
    const bool writesOneForTrue = jsonForm || flag == TextFlag::OneIsTrue;
    return QLatin1String(value == writesOneForTrue ? "1" : "0");
}

// Decimal text to a number of the member's width; nothing when it is not one.
template <class Number>
std::optional<Number> ParseNumber(const QString& raw) {
    bool ok = false;
    const qlonglong value = raw.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max())
        return std::nullopt;
    return static_cast<Number>(value);
}

template <class Number>
QString ReadNumber(Number& target, const FieldRule& rule, const std::optional<QString>& raw) {
    if (!raw) {
        target = static_cast<Number>(rule.absentValue);
        return {};
    }
    if (const auto number = ParseNumber<Number>(*raw)) {
        target = *number;
        return {};
    }
    if (!rule.notNumberValue)
        return QStringLiteral("%1 is not a number").arg(QLatin1String(KeyOf(rule.member)));
    target = static_cast<Number>(*rule.notNumberValue);
    return {};
}

}  // namespace

FieldRule FieldRule::whenAbsent(int64_t value) const {
    FieldRule copy = *this;
    copy.required = false;
    copy.absentValue = value;
    return copy;
}

FieldRule FieldRule::whenNotNumber(int64_t value) const {
    FieldRule copy = *this;
    copy.notNumberValue = value;
    return copy;
}

FieldRule FieldRule::zeroIsTrue() const {
    FieldRule copy = *this;
    copy.flag = TextFlag::ZeroIsTrue;
    return copy;
}

FieldRule FieldRule::zeroIsTrueUnlessOne() const {
    FieldRule copy = *this;
    copy.flag = TextFlag::ZeroIsTrueUnlessOne;
    return copy;
}

FieldRule FieldRule::omittedIfEmpty() const {
    FieldRule copy = *this;
    copy.omittedWhenEmpty = true;
    return copy;
}

const std::vector<CommandLayout>& AllLayouts() {
    static const std::vector<CommandLayout> layouts = BuildLayouts();
    return layouts;
}

const CommandLayout& LayoutOf(PeerCommandType type) {
    for (const CommandLayout& layout : AllLayouts())
        if (layout.type == type)
            return layout;
    return AllLayouts().front();  // unreachable: every type has a layout (checked by the tests)
}

const CommandLayout* LayoutOfVerb(const QString& verb) {
    for (const CommandLayout& layout : AllLayouts())
        if (verb == QLatin1String(layout.verb))
            return &layout;
    return nullptr;
}

const char* KeyOf(Member member) { return InfoOf(member).key; }

const char* OtherSpellingOf(Member member) { return InfoOf(member).otherSpelling; }

MemberType TypeOf(Member member) {
    return static_cast<MemberType>(InfoOf(member).pointer.index());
}

QString WriteValue(const PeerCommand& command, const FieldRule& rule, bool jsonForm) {
    return std::visit(
        [&](auto pointer) -> QString {
            const auto& value = command.*pointer;
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>)
                return value;
            else if constexpr (std::is_same_v<Value, QChar>)
                return value.isNull() ? QString() : QString(value);
            else if constexpr (std::is_same_v<Value, TransferCaller>)
                return value == TransferCaller::Unknown ? QString() : QString(CallerTypeLetter(value));
            else if constexpr (std::is_same_v<Value, bool>)
                return WriteFlag(value, rule.flag, jsonForm);
            else
                return QString::number(value);
        },
        InfoOf(rule.member).pointer);
}

QString ReadValue(PeerCommand& command, const FieldRule& rule, const std::optional<QString>& raw,
                  bool jsonForm) {
    if (!raw && rule.required)
        return QStringLiteral("%1 is missing").arg(QLatin1String(KeyOf(rule.member)));
    return std::visit(
        [&](auto pointer) -> QString {
            auto& target = command.*pointer;
            using Value = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<Value, QString>) {
                target = raw.value_or(QString());
            } else if constexpr (std::is_same_v<Value, QChar>) {
                // The first character counts; an empty value leaves it unset.
                target = raw && !raw->isEmpty() ? raw->front() : QChar();
            } else if constexpr (std::is_same_v<Value, TransferCaller>) {
                // The first character counts, as for any character member.
                target = CallerTypeOfLetter(raw && !raw->isEmpty() ? raw->front() : QChar());
            } else if constexpr (std::is_same_v<Value, bool>) {
                target = raw ? ReadFlag(*raw, rule.flag, jsonForm) : rule.absentValue != 0;
            } else {
                return ReadNumber(target, rule, raw);
            }
            return QString();
        },
        InfoOf(rule.member).pointer);
}

bool LooksLikeFileId(const QString& text) {
    if (text.size() != 32)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

}  // namespace peer_command_layout
