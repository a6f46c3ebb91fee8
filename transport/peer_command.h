#pragma once
// The structured commands two peers exchange as text messages on the command channel, and the
// choice between their two encodings:
//   JSON form: {"Command":"SendMeFile","CallerType":"C",...} - one flat object, every value a
//              string, members in a fixed order (the order is part of the wire);
//   text form: "|SendMeFile|C|name|id|...|" - verb and fields, each followed by one bar.
// Which members a command has, their order in each form, their flag conventions and the
// defaults of missing ones are described once, in peer_command_layout.cpp; the JSON and text
// codecs (peer_command_json.h, peer_command_text.h) both read that description.

#include "transport/file_transfer_types.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The process-wide chunk length of a file transfer, in bytes. A text "ReceiveFile" without a
// usable chunk length falls back to it.
constexpr int32_t kFileTransferChunkLength = 60000;

// The file transfer's commands. Every other word and JSON command is a kind of the peer
// protocol's codec (protocol/peer_messages.h); no word is in both.
enum class PeerCommandType : uint8_t {
    ReceiveFile, SendMeFile, FileLocked, InfoFile, FileError, SendMeChunk, Checkusum10OK,
    SendFile, ProgFile, CheckingFile, FileComplete, VerFFailed, IsVerifyEnded, StopTransferFile,
    SendMeDir, RCPFILE, STDDFI, STCLFI, STRECLI,
};

// One command with every member any command may carry; a command uses the members its layout
// names and ignores the rest. Member names are the JSON keys.
struct PeerCommand {
    PeerCommandType Command = PeerCommandType::FileError;
    TransferCaller CallerType = TransferCaller::Unknown;
    QChar TransferType{};          // 'S' sent, 'R' received, 'U' neither (the writer's own record)
    QString FileId{};              // 32 upper-case hexadecimal characters
    QString Fname{};               // full path of the file at its source
    QString DestPath{};            // destination folder at the receiving side
    int64_t FileSize = 0;
    int32_t Attempt = 0;           // tries of the file
    int32_t LungChunk = 0;         // chunk length in bytes
    bool OnFileTransfer = false;   // the transfer belongs to the file-transfer window
    bool OnClipboard = false;      // the transfer carries files of a clipboard paste
    QString FileCompression{};     // "" (pulled), "NCOMP" or "ZLIB" (pushed)
    int32_t NChunks = 0;
    QString FCheckSum{};
    int64_t FLastChunkSize = 0;
    bool FileInUse = false;        // the source file is locked by another program
    int32_t FileAttribute = 0;     // attribute word of the source file
    QString FLastWrite{};          // "yyyymmddhhnnss"
    int32_t ReqChunk = 0;          // chunks are numbered from 1
    int32_t ActChunk = 0;
    int64_t FileProg = 0;          // bytes of the file received so far
    int64_t ByteReceive = 0;       // bytes written for this chunk
    int64_t MSEcToReceiveChunk = 0;
    int64_t RealLengthLastChunk = 0;  // the chunk's length as it arrived (compressed or not)
    QString PeerId{};              // text "ProgFile" only: the peer it is written to; not read
    QString StatusCode{};          // text "FileComplete" only: the finaliser writes "0"
    QString DeviceType{};

    bool operator==(const PeerCommand&) const = default;
};

// The letter of `TransferType` a writer puts for its own record of the file: 'S' sent,
// 'R' received, 'U' neither.
QChar TransferTypeLetter(TTRansferType type);
// What a reader takes a received `TransferType` letter for: 'S' TTSend, 'R' TTReceive, anything
// else (an absent one too) TTUnknow.
TTRansferType TransferTypeOfLetter(QChar letter);

// The letter a transfer's caller travels as ('C' the receiving side started it, 'H' the sending
// side), and what a reader takes a received letter for (anything else: Unknown). Both codecs
// (commands and chunk packets) use these two and nothing else does.
QChar CallerTypeLetter(TransferCaller caller);
TransferCaller CallerTypeOfLetter(QChar letter);

// The command name on the wire.
QString PeerCommandVerb(PeerCommandType type);
// Whether the program hears of the peer's contact after a text command of this verb that no
// transfer engine took (as after the words of the codec that say so); none for a verb that is
// no command of this catalogue.
std::optional<bool> PeerCommandVerbRaisesContact(const QString& verb);

// The encoding a sender writes: JSON when the peer takes JSON (device "PC" and full version
// above 40704005), the text form otherwise; a command with a single form written
// ("Checkusum10OK", "STRECLI", ...) is always written in that form.
// Empty when the command cannot be written (logged); a sender then sends nothing.
QString PeerCommandForPeer(const PeerCommand& command, bool peerTakesJson);

enum class PeerCommandReadStatus : uint8_t {
    Read,            // `command` holds the command
    NotInCatalogue,  // not a command of this catalogue (other text, unknown name): not logged
    Rejected,        // a catalogue command with a missing or unusable field: dropped and logged
};

struct PeerCommandReadResult {
    PeerCommandReadStatus status = PeerCommandReadStatus::NotInCatalogue;
    bool fromJson = false;  // the text parsed as JSON (it then never goes to the text reader)
    PeerCommand command;

    bool ok() const { return status == PeerCommandReadStatus::Read; }
};

// Reads one received command text: text that parses as a JSON object is read as the JSON form,
// any other text as the text form. Never throws; any thread.
PeerCommandReadResult ReadPeerCommand(const QString& received);
