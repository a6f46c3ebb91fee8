#include "transport/file_to_print.h"

#include "foundation/file_digest.h"
#include "foundation/program_log.h"
#include "platform/advisory_file_lock.h"
#include "transport/message_identifier.h"
#include "transport/peer.h"

#include <QFileInfo>

TTFileToPrint::TTFileToPrint(std::shared_ptr<TPeer> Peer, QString Id, int64_t FileSize, int32_t ChunkTot)
    : FPeer(std::move(Peer)), FId(std::move(Id)), FFileSize(FileSize), FChunkTot(ChunkTot) {
    if (FPeer)
        FSender = FPeer->GetIdPeer();
}

TTFileToPrint::~TTFileToPrint() = default;

std::shared_ptr<TTFileToPrint> TTFileToPrint::ForSending(std::shared_ptr<TPeer> Peer, const QString& FileName) {
    std::shared_ptr<TTFileToPrint> job(new TTFileToPrint(std::move(Peer), QString(), 0, 0));
    if (!job->FPeer)
        job->FErr = QStringLiteral("Peer ") + job->FId + QStringLiteral(" not exist");
    else if (FileName.isEmpty())
        job->FErr = QStringLiteral("Void filename");
    else if (!QFileInfo(FileName).isFile())
        job->FErr = QStringLiteral("File ") + FileName + QStringLiteral(" not exist");
    else
        job->OpenForSending(FileName);
    return job;
}

void TTFileToPrint::OpenForSending(const QString& FileName) {
    FFilename = FileName;
    // Reading is all a print job does, so a read-only spool file prints too; writers are kept
    // out while the chunks go, so that what was announced is what is sent.
    SharedFileOpen open = AdvisoryFileLock::open(FileName, FileAccess::Read, ShareRead, FileCreation::OpenExisting);
    if (!open) {
        FErr = QStringLiteral("File ") + FileName + QStringLiteral(" not opened: ") +
               AdvisoryFileLock::errorText(open.error, open.systemError);
        return;
    }
    FFileR = std::move(open.file);
    FFileSize = FFileR->size();
    FChunkTot = int32_t(std::min<int64_t>(PrintChunkCount(FFileSize), INT32_MAX));
    FId = GenerateTimestampID(20, DataChannelIdAlphabet);
}

std::shared_ptr<TTFileToPrint> TTFileToPrint::ForReceiving(std::shared_ptr<TPeer> Peer, const QString& IDFile,
                                                           int64_t FileSize, int32_t ChunkTot) {
    std::shared_ptr<TTFileToPrint> job(new TTFileToPrint(std::move(Peer), IDFile, FileSize, ChunkTot));
    if (!job->FPeer) {
        job->FErr = QStringLiteral("Peer ") + IDFile + QStringLiteral(" not exist");
        return job;
    }
    const QString refusal = ReceivedPrintDocument::refusal(FileSize, ChunkTot);
    if (!refusal.isEmpty()) {
        job->FErr = QStringLiteral("Refused: ") + refusal;
        GF_WriteLog(QStringLiteral("[TTFileToPrint.create] ") + IDFile + QStringLiteral(" from ") + job->FSender +
                        QStringLiteral(" refused: ") + refusal,
                    true);
    }
    job->FFileW = std::make_unique<ReceivedPrintDocument>(FileSize, ChunkTot);
    return job;
}

QByteArray TTFileToPrint::GetChunk(int32_t numchunk, int32_t& size, QString& cheksum, int32_t& perc) {
    try {
        const int64_t length = PrintChunkLength(FFileSize, numchunk);
        std::lock_guard lock(FStreamLock);
        if (!FFileR || length <= 0)
            return {};
        if (!FFileR->seek(int64_t(numchunk - 1) * kPrintChunkSize))
            return {};
        QByteArray bytes = FFileR->read(length);
        if (bytes.size() != length)
            return {};
        size = int32_t(length);
        cheksum = GetBufferChecksum(bytes);
        perc = int32_t(FFileR->pos() * 100 / FFileSize);
        return bytes;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TTFileToPrint.GetChunk] EX ") + QString::fromUtf8(e.what()), true);
        return {};
    }
}

bool TTFileToPrint::WriteChunk(int32_t numchunk, const QString& chechksum, int32_t dataLenght, const QByteArray& data) {
    try {
        std::lock_guard lock(FStreamLock);
        if (!FFileW || !FFileW->write(numchunk, chechksum, dataLenght, data))
            return false;
        FChunk = numchunk;
        FWrittenAt = Clock::now();
        return true;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TTFileToPrint.WriteChunk] EX ") + QString::fromUtf8(e.what()), true);
        return false;
    }
}

IClock::TimePoint TTFileToPrint::LastWritten() const {
    std::lock_guard lock(FStreamLock);
    return FWrittenAt;
}

QByteArray TTFileToPrint::FileW() const {
    std::lock_guard lock(FStreamLock);
    return FFileW ? FFileW->bytes() : QByteArray();
}

QString TTFileToPrint::GetBufferChecksum(QByteArrayView Buffer) { return BytesMD5(Buffer); }
