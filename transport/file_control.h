#pragma once
// The file side of one transfer. On the sending peer it opens the source and cuts it into
// numbered chunks (optionally zlib-compressed) and computes checksums over ten-chunk sets; on the
// receiving peer it writes arriving chunks at their offsets into a temporary file (pull and push
// alike), or, for a clipboard file, into the shared sections another process prepared, keeps the
// table of chunks that arrived, and can take ten chunks at a time from an older local copy. It
// also carries the transfer's bookkeeping for the engine and the push thread.
//
// Paths: FileName and TempFileName are local paths of this machine; DestPath is kept as given
// (the wire shape, as the identifier needs it) and translated for the file system. Every open goes
// through the advisory lock layer. Chunks from the peer are checked before a byte is written.
//
// Any thread may call any operation: the record serialises its file access, and its bookkeeping
// (status, chunk table, counters) is read and written under a lock of its own, so a chunk request
// may ask whether a chunk arrived while the delivery thread writes the next one. No operation
// throws.

#include "foundation/custom_types.h"
#include "transport/file_transfer_types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class IFileControl {
public:
    virtual ~IFileControl() = default;

    // Frees the temporary-file stream and the read stream (Complete: the rest as well).
    virtual void ReleaseFile(bool Complete) = 0;
    // Unmaps and closes both clipboard sections.
    virtual void CloseMapping() = 0;
    // Puts the received content at FileName: a temporary file is moved there (replacing an
    // existing file), a clipboard file's section is written there. False when there is nothing
    // received to save or saving fails (logged).
    virtual bool SaveFileFromMemory(const QString& FileName) = 0;
    // Copies the received content into a shared section "Shared" + identifier of exactly its
    // size. The section outlives the call only where another process already holds it.
    virtual bool SaveFileToMap() = 0;
    // Sending side: reads chunk nChunk into Buffer ("ZLIB": compressed; "NCOMP" or empty: raw) and
    // returns its length (empty compression: the bytes read). When Cheksum10 equals the local
    // checksum of the set from nChunk, nothing is read: the stream skips the set and the result is
    // minus the bytes skipped. 0 with ErrorMSG on failure.
    virtual int32_t GetChunk(QByteArray& Buffer, int32_t nChunk, int32_t& ChunkLenghtUncompressed, QString& ErrorMSG,
                             const QString& Cheksum10, const QString& Compression) = 0;
    // Receiving side: writes a chunk ("ZLIB" decompressed first) and returns the bytes stored;
    // 0 for a chunk refused (number, place or length wrong for this file) or on failure.
    virtual int32_t WriteChunk(const QByteArray& Buff, int32_t nChunk, const QString& Comression) = 0;
    // Writes at the temporary file's position; the count written, 0 on failure.
    virtual int32_t WriteNextChunk(const QByteArray& Buff) = 0;
    // Receiving side, after the sender confirmed the set from nChunk: copies it from the older
    // destination copy into the temporary file (or, without one, takes the temporary file's own
    // bytes), marks its chunks received and returns the bytes of the set; 0 on failure.
    virtual int32_t WriteFileSetChunkFromLocal(int32_t nChunk) = 0;
    // MD5 (upper-case hexadecimal) of the whole received content; empty when it cannot be read.
    virtual QString CalculateReceivedFileChecksum() = 0;
    // MD5 of the set of ten chunks from nchunk, over the source (sender), the older destination
    // copy or the temporary file (receiver); empty when those bytes cannot be read.
    virtual QString GetChechsumSet(int32_t nchunk) = 0;
    virtual void ResetReadWrite() = 0;
    virtual void SetFileTransferStatus(TZRTCFileTrasnferStatus status) = 0;
    virtual void IncTrasferChunkAttempt() = 0;
    virtual void IncTransferAttempt() = 0;
    // False for a chunk outside the table.
    virtual bool IsChunkReceived(int32_t numChunk) const = 0;
    virtual void StopTransferFile() = 0;

    virtual QString GetId() const = 0;
    virtual int64_t GetSize() const = 0;
    // A temporary file longer than the new size (one an earlier attempt left, too) is cut to it.
    virtual void SetSize(int64_t value) = 0;
    virtual QString GetFileName() const = 0;
    virtual QString GetDestPath() const = 0;
    virtual int32_t GetAttribute() const = 0;
    virtual void SetAttribute(int32_t value) = 0;
    virtual QString GetTempFileName() const = 0;
    virtual int32_t GetTotalChunks() const = 0;
    // Makes the received-chunk table exactly that long, nothing received.
    virtual void SetTotalChunks(int32_t value) = 0;
    virtual QString GetChecksum() const = 0;
    virtual void SetChecksum(const QString& value) = 0;
    virtual int32_t GetLastChunkSize() const = 0;
    virtual bool GetFileExist() const = 0;
    virtual bool GetTempFileExist() const = 0;
    virtual TTRansferType GetTransferType() const = 0;
    virtual TDateTime GetLastTimeData() const = 0;
    virtual QString GetIdPeer() const = 0;
    virtual int64_t GetFileReadPosition() const = 0;   // 0 when not open
    virtual int64_t GetFileWritePosition() const = 0;  // 0 when not open
    virtual int32_t GetChunkAttempts() const = 0;
    virtual int32_t GetTransferAttempts() const = 0;
    virtual void SetTransferAttempts(int32_t value) = 0;
    virtual TZRTCFileTrasnferStatus GetTransferStatus() const = 0;
    virtual bool GetLogActive() const = 0;
    // The first activation with a non-empty log path creates the object's text log
    // (log path + "TControlPC", ".log").
    virtual void SetLogActive(bool value) = 0;
    virtual QString GetLogPath() const = 0;
    virtual void SetLogPath(const QString& value) = 0;
    virtual bool GetDebugOn() const = 0;
    virtual void SetDebugOn(bool value) = 0;
    // The file could not be opened (sender: the source; receiver: the existing destination), or
    // the receiver refused the name it was given.
    virtual bool GetFileLocked() const = 0;
    virtual uint64_t GetDataChannel() const = 0;
    virtual void SetDataChannel(uint64_t value) = 0;
    virtual bool GetOnFileTransfer() const = 0;
    virtual QString GetLastWriteTime() const = 0;
    virtual void SetLastWriteTime(const QString& value) = 0;
    virtual bool GetOnClipboard() const = 0;
    virtual QString GetCompression() const = 0;  // "", "ZLIB" or "NCOMP"
    virtual void SetCompression(const QString& value) = 0;
    virtual int32_t GetReceivedChunks() const = 0;
    virtual int32_t GetChunkSize() const = 0;
    virtual bool GetStopToTransferFile() const = 0;
    virtual TDateTime GetDateLastProgressSent() const = 0;
    virtual void SetDateLastProgressSent(TDateTime value) = 0;
    virtual int64_t GetMSecToReceiveLastChunk() const = 0;
    virtual void SetMSecToReceiveLastChunk(int64_t value) = 0;
    virtual TDateTime GetDateTineReceivePreviousChunk() const = 0;
    virtual void SetDateTineReceivePreviousChunk(TDateTime value) = 0;
    virtual int32_t GetSizeLastChunkSended() const = 0;
    virtual void SetSizeLastChunkSended(int32_t value) = 0;
    virtual int64_t GetBytesOfFileReceived() const = 0;
    virtual void SetBytesOfFileReceived(int64_t value) = 0;
};

using IFileControlPtr = std::shared_ptr<IFileControl>;

// What a transfer record is built from. An empty Id makes the record compute its identifier with
// MakeTransferFileId(FileName, IdFromTo, IdDesktopControl, DestPath, DeviceDest).
struct FileControlParams {
    bool Local = false;              // the sending side (true) or the receiving side
    bool CalculateCheckSum = false;  // sending side: the whole-file MD5 (older peers check it)
    bool OnFileTransfer = false;
    bool OnClipboard = false;
    int32_t ChunkSize = 0;
    QString IdDesktopControl{};
    QString FileName{};
    QString IdFromTo{};
    QString TempPath{};
    QString DeviceSource{};
    QString DeviceDest{};
    QString Id{};
    QString DestPath{};
    int64_t FileSize = 0;  // receiving side of a clipboard file
    bool ActiveLog = false;
    QString LogPath{};
    bool DebugMode = false;
};

IFileControlPtr CreateFileControl(const FileControlParams& params);

// The bare name of a path sent by the peer, cut at the last "\" or "/"; empty when what is left
// could leave the destination folder or is no name at all: empty, ".", "..", or holding a
// control character.
QString SafeBareFileName(const QString& PeerPath);
