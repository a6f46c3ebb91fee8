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
// Any thread may call any operation: the record serialises its file access. What was fixed when
// the record was made is one value read without a lock (Facts); the transfer's bookkeeping is one
// snapshot value (State) changed in place under its lock (UpdateState); the size, the chunk count
// and the table of chunks that arrived move together under a lock of their own, so a chunk request
// may ask whether a chunk arrived while the delivery thread writes the next one. No operation
// throws.

#include "foundation/custom_types.h"
#include "foundation/guarded_value.h"
#include "transport/chunk_table_budget.h"
#include "transport/file_transfer_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

// What a record is, fixed once it is made.
struct TFileControlFacts {
    QString Id;
    // The peer the file goes to or comes from.
    QString IdPeer;
    // A local path of this machine: the source (sending side) or where the file lands (receiving
    // side; empty when the name given was refused).
    QString FileName;
    // Kept as given: the wire shape, as the identifier needs it.
    QString DestPath;
    // Receiving side: the local temporary file the chunks are written to; empty without one.
    // For logs and tests: the record reaches it through the temporary folder's handle.
    QString TempFileName;
    TTRansferType TransferType = TTSend;
    bool OnFileTransfer = false;
    bool OnClipboard = false;
    int32_t ChunkSize = 0;
    // The length of the last chunk when it is shorter than ChunkSize, else 0.
    int32_t LastChunkSize = 0;
    // Sending side: always; receiving side: an older copy of the destination exists.
    bool FileExist = false;
    // The file could not be opened (sender: the source; receiver: the existing destination), or
    // the receiver refused the name it was given.
    bool FileLocked = false;
};

// The transfer's bookkeeping, kept for the engine and the push thread. The record stamps
// LastTimeData (and ChunkAttempts back to 1) on every chunk operation.
struct TFileTransferState {
    TZRTCFileTrasnferStatus TransferStatus = FTS_Transferring;
    TDateTime LastTimeData = 0;
    int32_t ChunkAttempts = 1;
    int32_t TransferAttempts = 1;
    int32_t Attribute = 0;
    // The whole file's MD5 (older peers check it); "-1" when not computed.
    QString Checksum = QStringLiteral("-1");
    uint64_t DataChannel = 0;
    QString LastWriteTime;
    QString Compression;  // "", "ZLIB" or "NCOMP"
    TDateTime DateLastProgressSent = 0;
    int64_t MSecToReceiveLastChunk = 0;
    TDateTime DateTineReceivePreviousChunk = 0;
    int32_t SizeLastChunkSended = 0;
    int64_t BytesOfFileReceived = 0;
    // Receiving side: the sender's description (size, chunk count) was taken; it is taken once.
    bool Described = false;
};

class IFileControl {
public:
    virtual ~IFileControl() = default;
    IFileControl(const IFileControl&) = delete;
    IFileControl& operator=(const IFileControl&) = delete;

    // --- Fixed at creation ---------------------------------------------------------------------
    virtual const TFileControlFacts& Facts() const = 0;

    // --- Bookkeeping -----------------------------------------------------------------------------
    // A snapshot; never torn by a writer on another thread.
    TFileTransferState State() const { return FState.get(); }
    // Changes the bookkeeping in place under its lock (read-modify-write in one step); Change must
    // not call back into this record.
    template <class Change>
    void UpdateState(Change&& change) {
        FState.update(std::forward<Change>(change));
    }
    // The status, stamped with the time of the change.
    void SetFileTransferStatus(TZRTCFileTrasnferStatus status);

    // --- Size and chunks -------------------------------------------------------------------------
    virtual int64_t GetSize() const = 0;
    // A temporary file longer than the new size (one an earlier attempt left, too) is cut to it.
    virtual void SetSize(int64_t value) = 0;
    virtual int32_t GetTotalChunks() const = 0;
    // Makes the received-chunk table exactly that long, nothing received.
    virtual void SetTotalChunks(int32_t value) = 0;
    virtual int32_t GetReceivedChunks() const = 0;
    // False for a chunk outside the table.
    virtual bool IsChunkReceived(int32_t numChunk) const = 0;

    // --- Files -----------------------------------------------------------------------------------
    // Frees the temporary-file stream and the read stream (Complete: the rest as well).
    virtual void ReleaseFile(bool Complete) = 0;
    // Unmaps and closes both clipboard sections.
    virtual void CloseMapping() = 0;
    // A clipboard file whose content another process took in its sections, prepared before the
    // transfer: it is read from there, and nothing is saved here. A clipboard file nobody prepared
    // sections for is received into the temporary file like any other.
    virtual bool HeldInSections() const = 0;
    // Puts the received content at FileName: a temporary file is moved there (replacing an
    // existing file), a clipboard file's section or temporary file is written or moved there. The destination folder was
    // opened when the record was made and is reached by that handle alone: a link planted since,
    // as the file or as a folder on its path, leads nowhere. A clipboard file lands in a folder
    // of its own that this side makes then (0700). False when there is nothing received to save
    // or saving fails (logged).
    virtual bool SaveFileFromMemory() = 0;
    // Receiving side: removes the temporary file, or makes it anew and empty (for a file of no
    // bytes); both in the temporary folder opened with the record. False when that fails.
    virtual bool RemoveTempFile() = 0;
    virtual bool CreateEmptyTempFile(QString& failure) = 0;
    // Receiving side, once saved: the file takes its folder's read and write permissions, or the
    // given last-write time; reached through the destination folder's handle, never a link.
    virtual bool ApplyFolderPermissions() = 0;
    virtual bool SetLastWriteTime(const QDateTime& when) = 0;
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
    // The temporary file existed when the record first opened it (an earlier attempt left it).
    virtual bool GetTempFileExist() const = 0;
    virtual int64_t GetFileReadPosition() const = 0;   // 0 when not open
    virtual int64_t GetFileWritePosition() const = 0;  // 0 when not open

    virtual void StopTransferFile() = 0;
    virtual bool GetStopToTransferFile() const = 0;

protected:
    IFileControl() = default;

private:
    GuardedValue<TFileTransferState> FState;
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
    // Receiving side: what the table of chunks that arrived may cost its peer (none: unbounded).
    // The record holds it until it ends.
    std::shared_ptr<ChunkTableBudget::Draw> TableDraw{};
    bool ActiveLog = false;
    QString LogPath{};
    bool DebugMode = false;
};

IFileControlPtr CreateFileControl(const FileControlParams& params);

// The bare name of a path sent by the peer, cut at the last "\" or "/"; empty when what is left
// could leave the destination folder or is no name at all: empty, ".", "..", or holding a
// control character.
QString SafeBareFileName(const QString& PeerPath);
