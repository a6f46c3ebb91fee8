#include "transport/file_push_sender.h"

#include "platform/clock.h"
#include "transport/transfer_session.h"
#include "transport/file_chunk_packet.h"
#include "transport/zrtc_file_transfer.h"

namespace {

using namespace std::chrono_literals;
const QString kPrefix = QStringLiteral("[TTHSendCompleteFile.execute]");
// The channel's drain ends a wait at once; a stop of the file is a flag that wakes nobody, so a
// wait for room looks at it this often.
constexpr auto kStopLookStep = 100ms;

}  // namespace

PushThresholds ComputePushThresholds(int32_t ChunkSize, int64_t MaxSendQueueSize) {
    PushThresholds result;
    result.Send = std::max<int64_t>(int64_t(2) * ChunkSize, 131072);
    if (MaxSendQueueSize > 0)
        result.Send = std::min<int64_t>(result.Send, MaxSendQueueSize - 8192);
    result.Send = std::max<int64_t>(result.Send, ChunkSize);
    result.LowWater = result.Send / 2;
    return result;
}

TTHSendCompleteFile::TTHSendCompleteFile(IFileTransfer& FileTransfer, QString idDest, QString idFile, TransferCaller CallerType)
    : _FileTransfer(FileTransfer),
      _idDest(std::move(idDest)),
      _idFile(std::move(idFile)),
      _CallerType(CallerType) {}

bool TTHSendCompleteFile::Stopped(const std::stop_token& stop) const {
    return stop.stop_requested() || _FileToSend->GetStopToTransferFile();
}

void TTHSendCompleteFile::Measure() {
    int64_t maxQueue = 0;
    const uint64_t channel = _FileToSend->State().DataChannel;
    const std::shared_ptr<ITransferSession> control = Session();
    if (channel == 0 || !control || !control->GetDcMaxSendQueueSize(channel, maxQueue))
        maxQueue = 0;
    _thresholds = ComputePushThresholds(_FileToSend->Facts().ChunkSize, maxQueue);
}

// Waits while at least `limit` bytes wait in the channel, woken by its drain (an unreadable
// amount counts as an empty queue). A maxWait of 0 waits as long as it takes.
void TTHSendCompleteFile::WaitWhileQueued(const std::stop_token& stop, int64_t limit, std::chrono::milliseconds maxWait) {
    const uint64_t channel = _FileToSend->State().DataChannel;
    if (channel == 0)
        return;
    const IClock::TimePoint started = Clock::now();
    while (!Stopped(stop)) {
        std::chrono::milliseconds step = kStopLookStep;
        if (maxWait.count() > 0) {
            const auto left = maxWait - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            if (left.count() <= 0)
                return;
            step = std::min(step, left);
        }
        const std::shared_ptr<ITransferSession> control = Session();
        if (!control || control->WaitDCBufferedBelow(channel, limit, step) < limit)
            return;
    }
}

void TTHSendCompleteFile::Run(std::stop_token stop) {
    Log(kPrefix + QStringLiteral(" START "));
    _FileToSend = _FileTransfer.TryGetFileInfo(SendingListOf(_CallerType), _idFile);
    if (!_FileToSend || !Session()) {
        Log(kPrefix + QLatin1Char(' ') + _idFile + QStringLiteral(" not found"), true);
        return;
    }
    const int32_t chunks = _FileToSend->GetTotalChunks();
    const IClock::TimePoint started = Clock::now();
    Measure();
    int64_t bytesSent = 0;
    int32_t n = 1;
    for (; n <= chunks; ++n) {
        if (Stopped(stop)) {
            Log(kPrefix + QStringLiteral(" %1 break by user at %2/%3").arg(_idFile).arg(n).arg(chunks));
            break;
        }
        QByteArray data;
        int32_t uncompressed = 0;
        QString error;
        const int32_t result =
            _FileToSend->GetChunk(data, n, uncompressed, error, QString(), _FileToSend->State().Compression);
        if (result <= 0) {
            Log(kPrefix + QLatin1Char(' ') + _idFile + QStringLiteral(" ERR ilData=") + QString::number(result) +
                    QStringLiteral(" ERR: ") + error,
                true);
            break;
        }
        WaitWhileQueued(stop, _thresholds.Send, 0ms);
        if (Stopped(stop))
            break;
        const uint64_t before = _FileToSend->State().DataChannel;
        uint64_t channel = before;
        const std::shared_ptr<ITransferSession> control = Session();
        if (!control || !control->SecureSendPackToPeer(_idDest, PkT_FileChunk, QString(), channel, before == 0,
                                                       BuildFileChunkPacket(_CallerType, _idFile, n, data),
                                                       kSecureSendTimeoutMs)) {
            Log(kPrefix + QLatin1Char(' ') + _idFile + QStringLiteral(" break: connection broken (") + _idFile +
                    QStringLiteral(" Send pack ") + QString::number(n) + QLatin1Char(')'),
                true);
            // The receiver cannot finish it: the file ends here too, and frees its place.
            if (!Stopped(stop))
                _FileTransfer.DeleteFileFromList(_idFile, FTS_FileError, SendingListOf(_CallerType),
                                                 _CallerType);
            break;
        }
        if (channel != before) {
            _FileToSend->UpdateState([&](TFileTransferState& state) { state.DataChannel = channel; });
            Measure();
        }
        bytesSent += uncompressed;
    }
    if (bytesSent > 0 && _FileTransfer.GetDebugOn()) {
        WaitWhileQueued(stop, _thresholds.LowWater + _FileToSend->Facts().ChunkSize, 5000ms);
        const auto elapsed = std::max<int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        Log(kPrefix + QStringLiteral("***** STATS ******  TIME to send %1 Bytes is %2 sec")
                          .arg(bytesSent)
                          .arg(double(elapsed) / 1000.0, 0, 'f', 3));
        Log(kPrefix + QStringLiteral("***** STATS ******  AVERAGE %1 Mbps")
                          .arg(double(bytesSent) * 8 / double(elapsed) * 1000 / 1000000, 0, 'f', 3));
    }
    Log(kPrefix + QLatin1Char(':') + _idFile + QStringLiteral(" EXIT ") + QString::number(n) + QLatin1Char('/') +
        QString::number(chunks));
}
