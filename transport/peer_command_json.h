#pragma once
// The JSON form of the peer commands: one flat object, "Command" first, then the command's
// members in the catalogue's order, every value a string (numbers in decimal, flags "1"/"0").

#include "transport/peer_command.h"

#include <QChar>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The command as JSON text; empty (and logged) when the command has no JSON form or writing
// fails. Members marked optional are left out when empty. Any thread.
QString PeerCommandToJson(const PeerCommand& command);

// Reads a parsed JSON object. Members are looked up by name (order does not matter to a reader;
// the older spellings "onClipboard" and "FName" are accepted too). An object without a known
// "Command" is no catalogue command; a known one with a missing or unusable member is rejected
// with a log line.
PeerCommandReadResult PeerCommandFromJson(const nlohmann::ordered_json& object);

// The received text as a JSON object, or nothing when it is not a JSON object (a parse failure
// is not an error: every text command fails to parse).
std::optional<nlohmann::ordered_json> JSON_ParseText(const QString& Text);

// One builder per JSON command, named after it: the command's members in the order written,
// flags as Booleans, numbers as integers, caller and transfer type as characters. Each returns the
// command's JSON text, or the empty text when writing fails (a sender then sends nothing).
// "Checkusum10OK" has none: it is always written in its text form.
QString JSON_ReceiveFile(const QString& Fname, const QString& DestPath, int64_t FileSize, int32_t Attempt,
                         int32_t LungChunk, bool OnFileTransfer, bool OnClipboard);
QString JSON_SendMeFile(TransferCaller CallerType, const QString& FileId, const QString& Fname, const QString& DestPath,
                        int32_t Attempt, int32_t LungChunk, bool OnFileTransfer, bool OnClipboard,
                        const QString& FileCompression);
QString JSON_FileLocked(const QString& FileId, int64_t FileSize, bool OnFileTransfer);
QString JSON_InfoFile(TransferCaller CallerType, const QString& FileId, int32_t NChunks, const QString& FCheckSum,
                      int64_t FileSize, int64_t FLastChunkSize, bool FileInUse, int32_t FileAttribute,
                      const QString& FLastWrite, const QString& FileCompression, bool OnFileTransfer);
QString JSON_FileError(TransferCaller CallerType, const QString& FileId);
QString JSON_SendMeChunk(TransferCaller CallerType, const QString& FileId, int32_t ReqChunk, const QString& FCheckSum);
QString JSON_SendFile(TransferCaller CallerType, const QString& FileId);
QString JSON_ProgFile(TransferCaller CallerType, QChar TransferType, const QString& FileId, const QString& Fname,
                      int64_t FileSize, const QString& DestPath, int64_t FileProg, int64_t ByteReceive,
                      int64_t MSEcToReceiveChunk, int64_t RealLengthLastChunk, bool OnFileTransfer, bool OnClipboard);
QString JSON_VerFFailed(TransferCaller CallerType, const QString& FileId, const QString& Fname, int64_t FileSize,
                        bool FileInUse, bool OnFileTransfer, bool OnClipboard, QChar TransferType);
QString JSON_IsVerifyEnded(TransferCaller CallerType, const QString& FileId);
QString JSON_StopTransferFile(const QString& FileId);
QString JSON_SendMeDir(const QString& Fname, const QString& DestPath);
QString JSON_RCPFILE(const QString& Fname, const QString& DeviceType);
QString JSON_FileComplete(TransferCaller CallerType, const QString& FileId);
QString JSON_CheckingFile(TransferCaller CallerType, const QString& FileId);
