#include "transport/file_control.h"

#include "foundation/chunk_compression.h"
#include "foundation/chunk_geometry.h"
#include "foundation/date_time_utils.h"
#include "foundation/file_digest.h"
#include "foundation/file_usage_tests.h"
#include "foundation/remote_file_listing.h"
#include "foundation/transfer_file_id.h"
#include "foundation/wire_path.h"
#include "foundation/zrtc_txt_file_log.h"
#include "platform/advisory_file_lock.h"
#include "platform/opened_folder.h"
#include "platform/shared_memory_section.h"
#include "transport/clipboard_file_sections.h"
#include "transport/received_chunk_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

QString SafeBareFileName(const QString& PeerPath) {
    const qsizetype cut = std::max(PeerPath.lastIndexOf(QLatin1Char('\\')), PeerPath.lastIndexOf(QLatin1Char('/')));
    const QString name = PeerPath.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    }
    return name;
}

namespace {

const QString kZlib = QStringLiteral("ZLIB");
const QString kNoCompression = QStringLiteral("NCOMP");

QString withTrailingSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

class TFileControl final : public IFileControl {
public:
    explicit TFileControl(const FileControlParams& params);
    ~TFileControl() override {
        CloseMapping();
        ReleaseFile(true);
    }

    const TFileControlFacts& Facts() const override { return _facts; }

    int64_t GetSize() const override {
        std::lock_guard lock(_chunkLock);
        return _size;
    }
    void SetSize(int64_t value) override;
    int32_t GetTotalChunks() const override {
        std::lock_guard lock(_chunkLock);
        return _TotalChunks;
    }
    void SetTotalChunks(int32_t value) override;
    int32_t GetReceivedChunks() const override {
        std::lock_guard lock(_chunkLock);
        return _chunks.receivedCount();
    }
    bool IsChunkReceived(int32_t numChunk) const override {
        std::lock_guard lock(_chunkLock);
        return _chunks.isReceived(numChunk);
    }

    void ReleaseFile(bool Complete) override;
    void CloseMapping() override;
    bool HeldInSections() const override;
    bool SaveFileFromMemory() override;
    bool RemoveTempFile() override;
    bool CreateEmptyTempFile(QString& failure) override;
    bool ApplyFolderPermissions() override;
    bool SetLastWriteTime(const QDateTime& when) override;
    bool SaveFileToMap() override;
    int32_t GetChunk(QByteArray& Buffer, int32_t nChunk, int32_t& ChunkLenghtUncompressed, QString& ErrorMSG,
                     const QString& Cheksum10, const QString& Compression) override;
    int32_t WriteChunk(const QByteArray& Buff, int32_t nChunk, const QString& Comression) override;
    int32_t WriteNextChunk(const QByteArray& Buff) override;
    int32_t WriteFileSetChunkFromLocal(int32_t nChunk) override;
    QString CalculateReceivedFileChecksum() override;
    QString GetChechsumSet(int32_t nchunk) override;
    void ResetReadWrite() override;
    bool GetTempFileExist() const override { return _tempFileExist.load(); }
    int64_t GetFileReadPosition() const override {
        std::lock_guard lock(_ioLock);
        return _FileToRead ? _FileToRead->pos() : 0;
    }
    int64_t GetFileWritePosition() const override {
        std::lock_guard lock(_ioLock);
        return _FileToWrite ? _FileToWrite->pos() : 0;
    }

    void StopTransferFile() override { _StopToTransferFile.store(true); }
    bool GetStopToTransferFile() const override { return _StopToTransferFile.load(); }

private:
    void CreateSendingSide(bool CalculateCheckSum);
    void CreateReceivingSide(const QString& TempPath, int64_t FileSize);
    void OpenOlderCopy();
    void Refuse(const QString& what);
    bool TempFileExistsLocked() const;
    // Opens the saved file in its folder, never through a link.
    SharedFileOpen OpenSavedFile() const;
    // The functions below whose names end in "Locked" expect _ioLock held by the caller.
    bool EnsureTempFileLocked();
    // The stream checksums and skips read: the source, the older copy, else the temporary file.
    QIODevice* SetStreamLocked();
    QString ChecksumSetLocked(int32_t nchunk);
    // The received content lives in the clipboard sections (rather than the temporary file).
    bool ContentInSectionsLocked() const { return _facts.OnClipboard && _sections.mapped(); }
    // The temporary file of a received file, in TempPath when that folder is ours alone.
    void ChooseTempFile(const QString& TempPath);
    void Touch() {
        UpdateState([](TFileTransferState& state) {
            state.ChunkAttempts = 1;
            state.LastTimeData = NowDateTime();
        });
    }
    void WriteLog(const QString& text, bool forced = false);

    // Locks, always taken in this order when more than one is needed (the bookkeeping's own lock
    // is never held while taking another).
    mutable std::mutex _ioLock;     // guards _FileToRead, _FileToWrite, _sections and the bytes behind them
    mutable std::mutex _chunkLock;  // guards _size, _TotalChunks and _chunks
    mutable std::mutex _logLock;    // serialises the lines written to _logControl

    // Written by the constructor only.
    TFileControlFacts _facts;
    // Receiving side, opened by the constructor: where the file lands (for a clipboard file, the
    // folder that holds the folder of its own) and where its temporary file lives, with the
    // names used in them.
    OpenedFolder _destFolder;
    OpenedFolder _tempFolder;
    QString _destName;
    QString _tempName;
    QString _ownFolderName;  // clipboard file: the folder made for it in _destFolder at the save
    // The log, fixed at creation (WriteLog only reads it).
    std::unique_ptr<ZRTC::TTxtFileLog> _logControl;
    bool _debugOn = false;

    // I/O.
    std::unique_ptr<QFile> _FileToRead;
    std::unique_ptr<QFile> _FileToWrite;
    ClipboardFileSections _sections;

    // Size and chunks.
    int32_t _TotalChunks = 1;
    int64_t _size = 0;
    ReceivedChunkTable _chunks;

    std::atomic<bool> _tempFileExist{false};
    std::atomic<bool> _StopToTransferFile{false};
};

TFileControl::TFileControl(const FileControlParams& params)
    : _debugOn(params.DebugMode), _chunks(params.ChunkSize, params.TableDraw) {
    _facts.FileName = params.FileName;
    _facts.DestPath = params.DestPath;
    _facts.IdPeer = params.IdFromTo;
    _facts.ChunkSize = params.ChunkSize;
    _facts.OnFileTransfer = params.OnFileTransfer;
    _facts.OnClipboard = params.OnClipboard;
    _facts.TransferType = params.Local ? TTSend : TTReceive;
    UpdateState([](TFileTransferState& state) {
        state.LastTimeData = NowDateTime();
        state.DateLastProgressSent = state.LastTimeData;
    });
    if (params.ActiveLog && !params.LogPath.isEmpty())
        _logControl = std::make_unique<ZRTC::TTxtFileLog>(params.LogPath + QStringLiteral("TControlPC"),
                                                          QStringLiteral(".log"), true);
    const QString bareName = SafeBareFileName(params.FileName);
    if (!params.Id.isEmpty()) {
        _facts.Id = params.Id;
        WriteLog(QStringLiteral("[TFileControl.create] ID File passed <") + bareName + QStringLiteral("> ") + params.Id);
    } else {
        _facts.Id = MakeTransferFileId(params.FileName, params.IdFromTo, params.IdDesktopControl, params.DestPath,
                                       params.DeviceDest);
        WriteLog(QStringLiteral("[TFileControl]:create ID File <") + bareName + QStringLiteral("> -IdFromTo:") +
                 params.IdFromTo + QStringLiteral(" -DesktopControl:") + params.IdDesktopControl +
                 QStringLiteral(" -Id:") + _facts.Id + QStringLiteral(" -DestPath:") + params.DestPath +
                 QStringLiteral(" -DeviceSource:") + params.DeviceSource + QStringLiteral(" -DeviceDest:") +
                 params.DeviceDest);
    }
    if (params.ChunkSize < 1) {
        // Chunk geometry divides by it: nothing can be read or written with it.
        Refuse(QStringLiteral("chunk size ") + QString::number(params.ChunkSize));
        return;
    }
    if (params.Local)
        CreateSendingSide(params.CalculateCheckSum);
    else
        CreateReceivingSide(params.TempPath, params.FileSize);
}

void TFileControl::CreateSendingSide(bool CalculateCheckSum) {
    _facts.FileExist = true;
    const QString local = ToLocalPath(_facts.FileName);
    QString checksum = QStringLiteral("-1");
    if (CalculateCheckSum)
        checksum = GetFileMD5(local);
    else
        WriteLog(QStringLiteral("[TFileControl.create] new version no checksum"));
    UpdateState([&](TFileTransferState& state) {
        state.Checksum = checksum;
        state.Attribute = int32_t(ListingAttributes(local));
    });
    const int64_t size = GetFileSizeByName(local);
    SetSize(size);
    if (size < 1) {
        _TotalChunks = 0;
        _facts.LastChunkSize = 0;
        return;
    }
    if (size > _facts.ChunkSize) {
        _TotalChunks = int32_t(size / _facts.ChunkSize);
        _facts.LastChunkSize = int32_t(size % _facts.ChunkSize);
        if (_facts.LastChunkSize > 0)
            ++_TotalChunks;
    } else {
        _TotalChunks = 1;
        _facts.LastChunkSize = int32_t(size);
    }
    _facts.FileLocked = IsFileInUse(local);
    if (_facts.FileLocked)
        return;
    SharedFileOpen source = AdvisoryFileLock::open(local, FileAccess::Read, ShareRead, FileCreation::OpenExisting);
    _facts.FileLocked = !source;
    _FileToRead = std::move(source.file);
}

void TFileControl::CreateReceivingSide(const QString& TempPath, int64_t FileSize) {
    const QString bareName = SafeBareFileName(_facts.FileName);
    if (_facts.OnClipboard) {
        SetSize(FileSize);
        GetChunkCount(_facts.ChunkSize, FileSize, _facts.LastChunkSize);
        const auto chunks = int32_t(ReceivedChunkTable::chunkCountFor(FileSize, _facts.ChunkSize));
        _sections.open(_facts.Id, FileSize, chunks, [this](const QString& line) { WriteLog(line); });
        // Whatever the peer named, the file lands in a folder of its own that this side makes,
        // within a clipboard folder of this user's that nobody else may write in.
        const QString localDest = ToLocalPath(_facts.DestPath);
        if (!localDest.isEmpty())
            _destFolder = OpenedFolder::open(localDest, true);
        if (bareName.isEmpty() || !_destFolder.isPrivate()) {
            Refuse(QStringLiteral("clipboard file <") + _facts.FileName + QStringLiteral("> in <") + _facts.DestPath +
                   QLatin1Char('>'));
            _facts.FileName.clear();
            return;
        }
        _ownFolderName = _facts.Id + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
        _destName = bareName;
        _facts.FileName = _destFolder.pathOf(_ownFolderName) + QLatin1Char('/') + bareName;
        if (!_sections.mapped())
            ChooseTempFile(TempPath);
        return;
    }
    if (bareName.isEmpty()) {
        // A name that is empty or could climb out of the destination folder.
        Refuse(QStringLiteral("file name <") + _facts.FileName + QLatin1Char('>'));
        _facts.FileName.clear();
        return;
    }
    const QString localDest = ToLocalPath(_facts.DestPath);
    int error = 0;
    if (!localDest.isEmpty())
        _destFolder = OpenedFolder::open(localDest, true, &error);
    if (!_destFolder.valid()) {
        Refuse(QStringLiteral("destination folder <") + _facts.DestPath + QStringLiteral("> ") +
               AdvisoryFileLock::errorText(FileOpenError::Other, error));
        _facts.FileName.clear();
        return;
    }
    _destName = bareName;
    _facts.FileName = _destFolder.pathOf(bareName);
    ChooseTempFile(TempPath);
    struct stat existing {};
    if (_destFolder.entryInfo(_destName, existing) && S_ISREG(existing.st_mode))
        OpenOlderCopy();
}

// The temporary folder is ours alone: one another user made or may write in is not used.
void TFileControl::ChooseTempFile(const QString& TempPath) {
    const QString localTemp = ToLocalPath(TempPath);
    if (!localTemp.isEmpty())
        _tempFolder = OpenedFolder::open(localTemp, true);
    if (_tempFolder.isPrivate()) {
        _tempName = _facts.Id + QStringLiteral(".zrpf");
        _facts.TempFileName = _tempFolder.pathOf(_tempName);
    } else if (!localTemp.isEmpty()) {
        WriteLog(QStringLiteral("[TFileControl.create] ") + _facts.Id + QStringLiteral(" temporary folder <") +
                     localTemp + QStringLiteral("> not ours alone"),
                 true);
    }
}

// The engine hears of a file it cannot take as of a locked one, and lists no record for it.
void TFileControl::Refuse(const QString& what) {
    WriteLog(QStringLiteral("[TFileControl.create] ") + _facts.Id + QStringLiteral(" refused ") + what, true);
    _facts.FileLocked = true;
    UpdateState([](TFileTransferState& state) { state.TransferStatus = FTS_FileError; });
}

void TFileControl::OpenOlderCopy() {
    _facts.FileExist = true;
    _facts.FileLocked =
        AdvisoryFileLock::openIn(_destFolder, _destName, FileAccess::ReadWrite, ShareNone, FileCreation::OpenExisting)
            .error == FileOpenError::SharingViolation;
    if (_facts.FileLocked)
        return;
    SharedFileOpen copy = AdvisoryFileLock::openIn(_destFolder, _destName, FileAccess::Read, ShareRead | ShareWrite,
                                                   FileCreation::OpenExisting);
    _facts.FileLocked = !copy;
    _FileToRead = std::move(copy.file);
}

bool TFileControl::TempFileExistsLocked() const {
    struct stat info {};
    return !_tempName.isEmpty() && _tempFolder.entryInfo(_tempName, info);
}

// Opened, keeping what an earlier attempt left, on first use by any path: a chunk, a confirmed
// set, a set checksum or a new size.
bool TFileControl::EnsureTempFileLocked() {
    if (_FileToWrite)
        return true;
    if (_tempName.isEmpty())
        return false;
    const bool existed = TempFileExistsLocked();
    SharedFileOpen temp =
        AdvisoryFileLock::openIn(_tempFolder, _tempName, FileAccess::ReadWrite, ShareNone, FileCreation::OpenAlways);
    if (!temp) {
        WriteLog(QStringLiteral("[TFileControl] ") + _facts.Id + QStringLiteral(" temporary file <") +
                     _facts.TempFileName + QStringLiteral("> not opened: ") +
                     AdvisoryFileLock::errorText(temp.error, temp.systemError),
                 true);
        return false;
    }
    _FileToWrite = std::move(temp.file);
    _tempFileExist.store(existed);
    return true;
}

QIODevice* TFileControl::SetStreamLocked() {
    if (_facts.FileExist)
        return _FileToRead.get();
    return EnsureTempFileLocked() ? _FileToWrite.get() : nullptr;
}

void TFileControl::WriteLog(const QString& text, bool forced) {
    std::lock_guard lock(_logLock);
    if (_logControl && (forced || _debugOn))
        _logControl->Log(text);
}

void TFileControl::SetSize(int64_t value) {
    std::lock_guard io(_ioLock);
    {
        std::lock_guard lock(_chunkLock);
        _size = value;
        _chunks.setFileSize(value);
    }
    // A temporary file an earlier attempt left longer than the file now is would keep its tail.
    if (_facts.TransferType == TTReceive && !_FileToWrite && TempFileExistsLocked())
        EnsureTempFileLocked();
    if (_FileToWrite && _FileToWrite->size() > value && value >= 0) {
        _FileToWrite->resize(value);
        WriteLog(QStringLiteral("[SetSize] new Temp file size ") + QString::number(value) + QLatin1Char(' ') +
                 QString::number(_FileToWrite->size()));
    }
}

void TFileControl::SetTotalChunks(int32_t value) {
    bool accepted = false;
    {
        std::lock_guard lock(_chunkLock);
        _TotalChunks = value;
        accepted = _chunks.reset(value);
    }
    if (!accepted)
        WriteLog(QStringLiteral("[TFileControl.SetTotalChunks] ") + _facts.Id +
                     QStringLiteral(" refused chunk count ") + QString::number(value),
                 true);
}

void TFileControl::ReleaseFile(bool) {
    std::lock_guard io(_ioLock);
    _FileToWrite.reset();
    _FileToRead.reset();
}

bool TFileControl::HeldInSections() const {
    std::lock_guard io(_ioLock);
    return ContentInSectionsLocked();
}

void TFileControl::CloseMapping() {
    std::lock_guard io(_ioLock);
    _sections.close([this](const QString& line) { WriteLog(line); });
}

void TFileControl::ResetReadWrite() {
    Touch();
    std::lock_guard io(_ioLock);
    if (_FileToRead)
        _FileToRead->seek(0);
    if (_FileToWrite)
        _FileToWrite->seek(0);
}

int32_t TFileControl::GetChunk(QByteArray& Buffer, int32_t nChunk, int32_t& ChunkLenghtUncompressed, QString& ErrorMSG,
                               const QString& Cheksum10, const QString& Compression) {
    ErrorMSG.clear();
    ChunkLenghtUncompressed = 0;
    Touch();
    const int32_t totalChunks = GetTotalChunks();
    std::lock_guard io(_ioLock);
    QIODevice* stream = _facts.FileExist ? _FileToRead.get() : _FileToWrite.get();
    if (!stream) {
        ErrorMSG = QStringLiteral("file not open");
        return 0;
    }
    if (nChunk < 1 || nChunk > totalChunks) {
        ErrorMSG = QStringLiteral("chunk %1 outside 1..%2").arg(nChunk).arg(totalChunks);
        return 0;
    }
    const int64_t offset = int64_t(nChunk - 1) * _facts.ChunkSize;
    if (!Cheksum10.isEmpty() && Cheksum10 == ChecksumSetLocked(nChunk)) {
        const int64_t skip = std::clamp<int64_t>(stream->size() - offset, 0, int64_t(10) * _facts.ChunkSize);
        stream->seek(offset + skip);
        return -int32_t(skip);
    }
    const int32_t length =
        (nChunk == totalChunks && _facts.LastChunkSize > 0) ? _facts.LastChunkSize : _facts.ChunkSize;
    QByteArray bytes(length, Qt::Uninitialized);
    const qint64 read = stream->seek(offset) ? stream->read(bytes.data(), length) : -1;
    if (read != length) {
        // The source changed under the transfer; never send a chunk padded or cut short.
        ErrorMSG = QStringLiteral("read %1 of %2 bytes of chunk %3").arg(read).arg(length).arg(nChunk);
        WriteLog(QStringLiteral("[GetChunk] ") + _facts.Id + QLatin1Char(' ') + ErrorMSG, true);
        return 0;
    }
    ChunkLenghtUncompressed = length;
    if (Compression.isEmpty()) {
        Buffer = bytes;
        return int32_t(read);
    }
    if (Compression == kZlib)
        Buffer = CompressBytes(bytes);
    else if (Compression == kNoCompression)
        Buffer = bytes;
    return int32_t(Buffer.size());
}

int32_t TFileControl::WriteChunk(const QByteArray& Buff, int32_t nChunk, const QString& Comression) {
    Touch();
    QByteArray data = Buff;
    if (Comression == kZlib)
        data = DecompressBytes(Buff, _facts.ChunkSize);
    else if (!Comression.isEmpty() && Comression != kNoCompression)
        data.clear();
    std::lock_guard io(_ioLock);
    QString refusal;
    int64_t offset = 0;
    {
        std::lock_guard lock(_chunkLock);
        refusal = _chunks.refusal(nChunk, data.size());
        offset = _chunks.offsetOf(nChunk);
    }
    if (refusal.isEmpty() && ContentInSectionsLocked() && data.size() > ClipboardFileSections::kMaxChunkLength)
        refusal = QStringLiteral("clipboard chunk %1 longer than %2 bytes").arg(nChunk).arg(ClipboardFileSections::kMaxChunkLength);
    if (!refusal.isEmpty()) {
        WriteLog(QStringLiteral("[WriteChunk] ") + _facts.Id + QStringLiteral(" chunk dropped: ") + refusal, true);
        return 0;
    }
    int64_t written = 0;
    if (ContentInSectionsLocked()) {
        written = _sections.write(nChunk, offset, data) ? data.size() : 0;
    } else if (EnsureTempFileLocked() && _FileToWrite->seek(offset)) {
        written = std::max<int64_t>(_FileToWrite->write(data), 0);
    }
    if (written != data.size()) {
        WriteLog(QStringLiteral("[WriteChunk] ") + _facts.Id + QStringLiteral(" Error not all bytes written: ") +
                     QString::number(data.size()) + QStringLiteral(" <> ") + QString::number(written),
                 true);
        return int32_t(written);
    }
    std::lock_guard lock(_chunkLock);
    _chunks.markReceived(nChunk);
    return int32_t(written);
}

int32_t TFileControl::WriteNextChunk(const QByteArray& Buff) {
    std::lock_guard io(_ioLock);
    if (!EnsureTempFileLocked())
        return 0;
    const qint64 written = _FileToWrite->write(Buff);
    if (written < 0) {
        WriteLog(QStringLiteral("[WriteNextChunk] ex: ") + _FileToWrite->errorString(), true);
        return 0;
    }
    return int32_t(written);
}

int32_t TFileControl::WriteFileSetChunkFromLocal(int32_t nChunk) {
    std::lock_guard io(_ioLock);
    int32_t tableCount = 0;
    int64_t offset = 0;
    int64_t size = 0;
    {
        std::lock_guard lock(_chunkLock);
        tableCount = _chunks.count();
        offset = _chunks.offsetOf(nChunk);
        size = _size;
    }
    if (nChunk < 1 || nChunk > tableCount || !EnsureTempFileLocked()) {
        WriteLog(QStringLiteral("[WriteFile10ChunkFromLocal] ex: set ") + QString::number(nChunk) +
                     QStringLiteral(" cannot be taken"),
                 true);
        return 0;
    }
    // Never past the end of the file being received.
    int64_t count = std::clamp<int64_t>(size - offset, 0, int64_t(10) * _facts.ChunkSize);
    if (_facts.FileExist && _FileToRead) {
        count = std::min<int64_t>(count, _FileToRead->size() - offset);
        QByteArray bytes;
        if (count > 0 && _FileToRead->seek(offset))
            bytes = _FileToRead->read(count);
        if (count <= 0 || bytes.size() != count || !_FileToWrite->seek(offset) || _FileToWrite->write(bytes) != count) {
            WriteLog(QStringLiteral("[WriteFile10ChunkFromLocal] ex: set ") + QString::number(nChunk) +
                         QStringLiteral(" not copied from the local copy"),
                     true);
            return 0;
        }
    } else {
        // The temporary file of an earlier attempt holds the set the sender confirmed.
        if (count <= 0 || _FileToWrite->size() < offset + count) {
            WriteLog(QStringLiteral("[WriteFile10ChunkFromLocal] ex: the temporary file does not hold set ") +
                         QString::number(nChunk),
                     true);
            return 0;
        }
        _FileToWrite->seek(offset + count);
    }
    std::lock_guard lock(_chunkLock);
    _chunks.markCovered(nChunk, count);
    return int32_t(count);
}

QString TFileControl::CalculateReceivedFileChecksum() {
    const int64_t size = GetSize();
    std::lock_guard io(_ioLock);
    if (ContentInSectionsLocked())
        return BytesMD5(_sections.content(size));
    if (!_FileToWrite)
        return {};
    const qint64 position = _FileToWrite->pos();
    const QString digest = StreamMD5(*_FileToWrite, 0);
    _FileToWrite->seek(position);
    return digest;
}

QString TFileControl::GetChechsumSet(int32_t nchunk) {
    Touch();
    std::lock_guard io(_ioLock);
    return ChecksumSetLocked(nchunk);
}

QString TFileControl::ChecksumSetLocked(int32_t nchunk) {
    QIODevice* stream = SetStreamLocked();
    if (!stream || nchunk < 1 || _facts.ChunkSize < 1)
        return {};
    const int64_t size = GetSize();
    const int64_t start = int64_t(nchunk - 1) * _facts.ChunkSize;
    int64_t end = _facts.FileExist ? stream->size() : size;
    if (_facts.FileExist && size > 0)
        end = std::min<int64_t>(end, size);  // an older copy longer than the file now sent
    const int64_t count = std::clamp<int64_t>(end - start, 0, int64_t(10) * _facts.ChunkSize);
    const qint64 position = stream->pos();
    const QString digest = StreamMD5(*stream, start, count);
    stream->seek(position);
    return digest;
}

bool TFileControl::SaveFileFromMemory() {
    const int64_t size = GetSize();
    QString failure;
    {
        std::lock_guard io(_ioLock);
        if (_destName.isEmpty()) {
            failure = QStringLiteral("no destination");
        } else if (ContentInSectionsLocked()) {
            const QByteArrayView content = _sections.content(size);
            int error = 0;
            const OpenedFolder own = _destFolder.makeFolder(_ownFolderName, 0700, &error);
            SharedFileOpen out = own.valid() ? AdvisoryFileLock::openIn(own, _destName, FileAccess::Write, ShareNone,
                                                                        FileCreation::CreateNew)
                                             : SharedFileOpen{};
            if (!own.valid())
                failure = AdvisoryFileLock::errorText(FileOpenError::Other, error);
            else if (!out)
                failure = AdvisoryFileLock::errorText(out.error, out.systemError);
            else if (out.file->write(content.data(), content.size()) != content.size() || !out.file->flush())
                failure = out.file->errorString();
        } else if (!_ownFolderName.isEmpty() && TempFileExistsLocked()) {
            // A clipboard file received into the temporary file: moved, whole, into the folder
            // made for it, where nothing of that name can be yet.
            _FileToWrite.reset();
            int error = 0;
            const OpenedFolder own = _destFolder.makeFolder(_ownFolderName, 0700, &error);
            const FileOpenError moved = own.valid()
                                            ? AdvisoryFileLock::moveIn(_tempFolder, _tempName, own, _destName, false, &error)
                                            : FileOpenError::Other;
            if (moved != FileOpenError::None)
                failure = AdvisoryFileLock::errorText(moved, error);
        } else if (!_facts.OnClipboard && TempFileExistsLocked()) {
            _FileToWrite.reset();
            int error = 0;
            const FileOpenError moved = AdvisoryFileLock::moveIn(_tempFolder, _tempName, _destFolder, _destName, true, &error);
            if (moved != FileOpenError::None)
                failure = AdvisoryFileLock::errorText(moved, error);
        } else {
            failure = QStringLiteral("nothing received");
        }
    }
    if (failure.isEmpty())
        return true;
    WriteLog(QStringLiteral("[SaveFileFromMemory] to ") + _facts.FileName + QStringLiteral(" EX ") + failure, true);
    return false;
}

bool TFileControl::RemoveTempFile() {
    std::lock_guard io(_ioLock);
    _FileToWrite.reset();
    return !_tempName.isEmpty() && AdvisoryFileLock::removeIn(_tempFolder, _tempName) == FileOpenError::None;
}

bool TFileControl::CreateEmptyTempFile(QString& failure) {
    std::lock_guard io(_ioLock);
    _FileToWrite.reset();
    SharedFileOpen empty =
        AdvisoryFileLock::openIn(_tempFolder, _tempName, FileAccess::Write, ShareNone, FileCreation::CreateAlways);
    if (!empty)
        failure = AdvisoryFileLock::errorText(empty.error, empty.systemError);
    return bool(empty);
}

SharedFileOpen TFileControl::OpenSavedFile() const {
    if (!_ownFolderName.isEmpty()) {
        const OpenedFolder own = OpenedFolder::open(_destFolder.pathOf(_ownFolderName), false);
        return own.isPrivate() ? AdvisoryFileLock::openIn(own, _destName, FileAccess::Read,
                                                          ShareRead | ShareWrite | ShareDelete, FileCreation::OpenExisting)
                               : SharedFileOpen{};
    }
    return AdvisoryFileLock::openIn(_destFolder, _destName, FileAccess::Read, ShareRead | ShareWrite | ShareDelete,
                                    FileCreation::OpenExisting);
}

// Plays the role of copying the folder's access list to the file: the file takes its folder's
// read and write permissions (never execute, which means "enter" on a folder).
bool TFileControl::ApplyFolderPermissions() {
    struct stat folder {};
    const SharedFileOpen file = OpenSavedFile();
    if (!file || ::fstat(_destFolder.descriptor(), &folder) != 0)
        return false;
    // A clipboard file stays as private as the folder made for it.
    const mode_t mode = _ownFolderName.isEmpty() ? (folder.st_mode & 0666) : mode_t(0600);
    return ::fchmod(file.file->handle(), mode) == 0;
}

bool TFileControl::SetLastWriteTime(const QDateTime& when) {
    if (!when.isValid())
        return false;
    const SharedFileOpen file = OpenSavedFile();
    return file && file.file->setFileTime(when, QFileDevice::FileModificationTime);
}

bool TFileControl::SaveFileToMap() {
    const int64_t size = GetSize();
    std::lock_guard io(_ioLock);
    QByteArray fromTemp;
    QByteArrayView content;
    if (ContentInSectionsLocked()) {
        content = _sections.content(size);
    } else if (_FileToWrite && _FileToWrite->seek(0)) {
        fromTemp = _FileToWrite->read(size);
        content = fromTemp;
    }
    if (content.isNull() || content.size() != size)
        return false;
    bool created = false;
    const QString name = QStringLiteral("Shared") + _facts.Id;
    const std::unique_ptr<SharedMemorySection> section = SharedMemorySection::create(name, size, &created);
    if (!section)
        return false;
    std::memcpy(section->data(), content.data(), size_t(std::min<int64_t>(section->size(), content.size())));
    // Like the Windows section whose last handle closes: it stays only where another process holds it.
    if (created)
        SharedMemorySection::unlink(name);
    return true;
}

}  // namespace

void IFileControl::SetFileTransferStatus(TZRTCFileTrasnferStatus status) {
    UpdateState([status](TFileTransferState& state) {
        state.TransferStatus = status;
        state.LastTimeData = NowDateTime();
    });
}

IFileControlPtr CreateFileControl(const FileControlParams& params) {
    return std::make_shared<TFileControl>(params);
}
