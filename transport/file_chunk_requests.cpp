#include "transport/file_chunk_requests.h"

#include "transport/peer_interface.h"

#include <QThread>

namespace {

using namespace std::chrono_literals;
constexpr auto kResendAfter = 1300ms;
constexpr auto kRequestLimit = 7000ms;
constexpr int kMaxSends = 3;

qint64 MsSince(IClock::TimePoint from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

}  // namespace

void FileChunkRequests::Request(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                                int32_t NumChunk, const QString& Checksum10Chunk) {
    auto request = std::make_shared<ChunkRequest>();
    request->idDest = idDest;
    request->idFile = idFile;
    request->CallerType = CallerType;
    request->NumChunk = NumChunk;
    request->Checksum10Chunk = Checksum10Chunk;
    request->peer = F.FindPeer(idDest);
    request->started = Clock::now();
    request->lastSend = request->started;
    {
        std::lock_guard lock(FLatestLock);
        request->generation = ++FNextGeneration;
        FLatest.insert(idFile, request->generation);
    }
    FWorkers.Add(idDest, [this, request](const std::stop_token& stop) { return Step(*request, stop); });
}

// One step per pass of the worker (20 ms).
bool FileChunkRequests::Superseded(const ChunkRequest& request) {
    std::lock_guard lock(FLatestLock);
    return FLatest.value(request.idFile) != request.generation;
}

void FileChunkRequests::Finished(const ChunkRequest& request) {
    std::lock_guard lock(FLatestLock);
    if (FLatest.value(request.idFile) == request.generation)
        FLatest.remove(request.idFile);
}

bool FileChunkRequests::Step(ChunkRequest& request, const std::stop_token& stop) {
    if (stop.stop_requested() || Superseded(request))
        return true;
    const State state = StepOnce(request);
    if (state == State::Waiting && MsSince(request.started) <= kRequestLimit.count())
        return false;
    Finished(request);
    if (state == State::Answered)
        return true;
    if (!stop.stop_requested()) {
        F.WriteLog(QStringLiteral("[TTHSendRequestChunkFile.Execute]:") + request.idFile +
                             QStringLiteral(" Chunk Lost DeleteFileFromList FTS_FileError "),
                         true);
        F.DeleteFileFromList(request.idFile, FTS_FileError, ReceivingListOf(request.CallerType),
                                   request.CallerType);
    }
    return true;
}

FileChunkRequests::State FileChunkRequests::StepOnce(ChunkRequest& request) {
    const QString prefix = QStringLiteral("[TTHSendRequestChunkFile.Execute]<") +
                           QString::number(quintptr(QThread::currentThreadId())) + QStringLiteral(">: ");
    if (!request.peer) {
        F.WriteLog(prefix + QStringLiteral("THPeer ") + request.idDest + QStringLiteral(" not found"), false);
        return State::GivenUp;
    }
    const IFileControlPtr record = F.TryGetFileInfo(ReceivingListOf(request.CallerType), request.idFile);
    bool sendNow = !request.lastSendOk;
    if (request.lastSendOk) {
        if (!record) {
            F.WriteLog(prefix + request.idFile + QStringLiteral(" C:") + QString::number(request.NumChunk) +
                                 QStringLiteral(" Exited because file not found in list "),
                             false);
            return State::GivenUp;
        }
        const TZRTCFileTrasnferStatus status = record->State().TransferStatus;
        if (record->IsChunkReceived(request.NumChunk) || status == FTS_Completed || status == FTS_Verifying)
            return State::Answered;
        if (MsSince(request.lastSend) > kResendAfter.count()) {
            if (request.sends >= kMaxSends) {
                F.WriteLog(prefix + QLatin1Char(' ') + request.idFile + QStringLiteral(" Exited afther ") +
                                     QString::number(request.sends) + QStringLiteral(" Attempt"),
                                 true);
                return State::GivenUp;
            }
            sendNow = true;
        }
    }
    if (!sendNow)
        return State::Waiting;
    if (!PeerConnectionUp(request.peer->GetConnectionStatus())) {
        F.WriteLog(prefix + QStringLiteral("Peer disconnected  ") + request.idDest +
                             QStringLiteral(" DeleteFileFromList FTS_FileError ") + request.idFile,
                         false);
        return State::GivenUp;
    }
    if (!record) {
        F.WriteLog(
            prefix + QStringLiteral("exited because f=nil ->DeleteFileFromList FTS_FileError ") + request.idFile,
            false);
        return State::GivenUp;
    }
    PeerCommand command;
    command.Command = PeerCommandType::SendMeChunk;
    command.CallerType = request.CallerType;
    command.FileId = record->Facts().Id;
    command.ReqChunk = request.NumChunk;
    command.FCheckSum = request.Checksum10Chunk;
    // Stamped as the request leaves: the answer may come before the send call returns.
    request.lastSend = Clock::now();
    request.lastSendOk = F.Send(request.idDest, command);
    ++request.sends;
    return State::Waiting;
}
