#pragma once
// Private to the peer-command codecs: the one description of every command that both the JSON
// and the text codec read, for writing and for reading.

#include "transport/peer_command.h"
#include "transport/peer_gate.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace peer_command_layout {

// Every member a command may carry; each has one JSON key and one type in every command.
enum class Member : uint8_t {
    CallerType, TransferType, FileId, Fname, DestPath, FileSize, Attempt, LungChunk, OnFileTransfer,
    OnClipboard, FileCompression, NChunks, FCheckSum, FLastChunkSize, FileInUse, FileAttribute,
    FLastWrite, ReqChunk, ActChunk, FileProg, ByteReceive, MSEcToReceiveChunk, RealLengthLastChunk,
    PeerId, StatusCode, DeviceType,
};

enum class MemberType : uint8_t { Text, Character, Int32, Int64, Flag, Caller };

// How a flag is written in the text form. The JSON form always writes "1" for true and reads
// true only for exactly "1".
enum class TextFlag : uint8_t {
    OneIsTrue,            // "1" true, "0" false; read true only for "1"
    ZeroIsTrue,           // "0" true, "1" false; read true only for "0"
    ZeroIsTrueUnlessOne,  // "0" true, "1" false; read true for anything but "1"
};

// One member of one command in one encoding, in the order written.
struct FieldRule {
    Member member;
    bool required = true;         // absent: the command is rejected
    int64_t absentValue = 0;      // optional number or flag (0/1) when absent; texts read empty
    std::optional<int64_t> notNumberValue{};  // a number that does not parse; none: rejected
    TextFlag flag = TextFlag::OneIsTrue;
    bool omittedWhenEmpty = false;  // JSON "?" members; a trailing text field

    FieldRule whenAbsent(int64_t value = 0) const;
    FieldRule whenNotNumber(int64_t value) const;
    FieldRule zeroIsTrue() const;
    FieldRule zeroIsTrueUnlessOne() const;
    FieldRule omittedIfEmpty() const;
};

enum class Forms : uint8_t {
    Both,             // written and read in both forms
    TextOnly,         // written and read only as text
    TextWrittenBoth,  // always written as text; read in both forms
};

// What a command asks of the side that receives it (peer_gate.h), and whether the program hears
// of the peer's contact after its text form when no engine took it.
struct CommandStanding {
    PeerAction action = PeerAction::SharedWord;  // a step of a transfer already under way
    // The action when the command carries files of a clipboard paste (OnClipboard).
    PeerAction clipboardAction = PeerAction::SharedWord;
    bool contact = false;
};

struct CommandLayout {
    PeerCommandType type;
    const char* verb;
    Forms forms;
    std::vector<FieldRule> json;  // members after "Command"
    std::vector<FieldRule> text;  // fields after the verb
    CommandStanding standing{};
    // Text reading: the file identifier and the file name may come in either order (an older
    // writer swapped them); the field shaped like a file identifier is the identifier.
    bool identifierByShape = false;

    bool hasJson() const { return forms != Forms::TextOnly; }
    // The form a sender writes, given whether the peer takes JSON.
    bool sentAsJson(bool peerTakesJson) const { return forms == Forms::Both && peerTakesJson; }
};

const CommandLayout& LayoutOf(PeerCommandType type);
// The layout whose verb equals `verb` (exact case); null for an unknown verb.
const CommandLayout* LayoutOfVerb(const QString& verb);
const std::vector<CommandLayout>& AllLayouts();

const char* KeyOf(Member member);
// The other spelling a reader also accepts ("onClipboard", "FName"), or nullptr.
const char* OtherSpellingOf(Member member);
MemberType TypeOf(Member member);

// The member's value as written: numbers in decimal, a character as itself (empty when unset),
// a flag as "1"/"0" in JSON or by the rule's convention in the text form.
QString WriteValue(const PeerCommand& command, const FieldRule& rule, bool jsonForm);

// Stores a received value (`raw` empty when the member is absent) into `command`, applying the
// rule's defaults. Returns an empty text on success, else why the value is unusable.
QString ReadValue(PeerCommand& command, const FieldRule& rule, const std::optional<QString>& raw,
                  bool jsonForm);

// Exactly 32 upper-case hexadecimal characters.
bool LooksLikeFileId(const QString& text);

}  // namespace peer_command_layout
