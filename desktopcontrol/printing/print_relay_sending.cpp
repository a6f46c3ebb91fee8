// The sending side of the print relay: the offer of a spooled file, the chunks the receiver asks
// for, the end of a job and the stop of all printing to peers.
#include "desktopcontrol/printing/printing_service.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "foundation/exception_text.h"
#include "foundation/main_thread_call.h"
#include "platform/clock.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

const QString OfferLog = QStringLiteral("[SendFileToControlPrinter] TH: ");

// The part of the print-chunk packet after its tag: id, chunk number, count and length as fixed
// decimal fields, the bytes, then their MD5.
QByteArray PrintChunkPacket(const QString& IdFile, int32_t Chunk, int32_t Count, const QByteArray& Bytes,
                            const QString& Checksum) {
    QByteArray packet = IdFile.toUtf8();
    packet += QByteArray::number(Chunk).rightJustified(3, '0');
    packet += QByteArray::number(Count).rightJustified(3, '0');
    packet += QByteArray::number(Bytes.size()).rightJustified(6, '0');
    packet += Bytes;
    packet += Checksum.toUtf8();
    return packet;
}

// The fixed fields hold an 18-byte id, at most 999 chunks and a chunk length of six digits.
bool FitsPrintChunkPacket(const TTFileToPrint& Job) {
    return Job.ID().toUtf8().size() == 18 && Job.Chunk_tot() >= 1 && Job.Chunk_tot() <= kMaxPrintChunks;
}

}  // namespace

bool PrintingService::Offer(const QString& idControl, const QString& filename) {
    if (FStopped.load())
        return false;
    if (!QFileInfo(filename).isFile()) {
        Log(QStringLiteral("[SendFileToControlPrinter] : ") + idControl + QStringLiteral(" : ") + filename +
                QStringLiteral(" not Exist"),
            true);
        return false;
    }
    FTasks.Launch([this, idControl, filename](std::stop_token) {
        // Close() waits for this thread, so the service outlives it.
        try {
            OfferNow(idControl, filename);
        } catch (...) {
            Log(QStringLiteral("[SendFileToControlPrinter] EX ") + CurrentExceptionText(), true);
        }
    });
    Log(QStringLiteral("[SendFileToControlPrinter] ") + idControl + QStringLiteral(" : start TH "), false);
    return true;
}

void PrintingService::OfferNow(const QString& idControl, const QString& filename) {
    Log(OfferLog + idControl + QStringLiteral(" : started "), false);
    const std::shared_ptr<TPeer> peer = std::dynamic_pointer_cast<TPeer>(FParts.Binding.Peer(idControl));
    if (!peer) {
        Log(OfferLog + QStringLiteral("peer not found "), false);
        return;
    }
    Log(OfferLog + idControl + QStringLiteral(" : create stream from ") + filename, false);
    const TPrintJob job = TTFileToPrint::ForSending(peer, filename);
    if (!job->Error().isEmpty()) {
        Log(OfferLog + idControl + QStringLiteral(" : File to print error - ") + job->Error(), false);
        return;
    }
    if (job->FileSize() == 0) {
        Log(OfferLog + idControl + QStringLiteral(" : FileR size 0"), false);
        return;
    }
    if (!FitsPrintChunkPacket(*job)) {
        Log(OfferLog + idControl + QStringLiteral(" : ") + filename +
                QStringLiteral(" too big to print: %1 chunks, at most %2").arg(job->Chunk_tot()).arg(kMaxPrintChunks),
            true);
        return;
    }
    if (!Add(job)) {
        Log(QStringLiteral("[SendFileToControlPrinter] TH :") + job->ID() + QStringLiteral(" not added to send list"),
            true);
        return;
    }
    const int32_t total = ++FTotalToSend;
    const int32_t actual = FActualSending.load();
    // Queued before the offer leaves: the peer may ask for the first chunk at once, and its
    // progress must not reach the program ahead of the job it belongs to.
    FParts.Events.Current()->Raise(
        control_event::OnSendingfileToPrint{idControl, job->ID(), TFileToPrintStatus::Queded, 0, total, actual});
    const QString command = EncodePeerMessage(peer_message::PrintOffer{job->ID(), job->FileSize(), job->Chunk_tot()});
    if (!SendText(idControl, command)) {
        Log(OfferLog + QStringLiteral("ERROR Message not sended "), false);
        return;
    }
    Log(OfferLog + idControl + QStringLiteral(" %1/%2 send cmd ").arg(actual).arg(total) + command, false);
}

bool PrintingService::SendChunk(const QString& idFile, int32_t numChunk, const QString& idPeer) {
    // Only the peer the job was offered to gets its chunks: an id is easily guessed.
    const TPrintJob job = FJobs.Find(idFile, TPrintRole::Sending, idPeer);
    if (!job) {
        Log(QStringLiteral("[SendChunkOfFileToPrint] :") + idPeer + QStringLiteral(" [") + idFile +
                QStringLiteral("] not found "),
            true);
        return false;
    }
    int32_t size = 0;
    int32_t percent = 0;
    QString checksum;
    const QByteArray bytes = job->GetChunk(numChunk, size, checksum, percent);
    if (bytes.isEmpty()) {
        Log(QStringLiteral("[SendChunkOfFileToPrint] :") + idPeer + QStringLiteral(" [") + idFile +
                QStringLiteral("] : send chunk %1 / %2 ERR: READ FILE").arg(numChunk).arg(job->Chunk_tot()),
            true);
        return false;
    }
    const TSecurePack packet{.idPeer = idPeer,
                             .SendType = PkT_FileToPrintChunk,
                             .msg_data = PrintChunkPacket(idFile, numChunk, job->Chunk_tot(), bytes, checksum)};
    uint64_t channel = 0;
    if (!SecureSendPack(FParts.Binding.SendLink(), packet, channel)) {
        Log(QStringLiteral("[SendChunkOfFileToPrint] not sended "), true);
        return false;
    }
    if (numChunk == 1)
        ++FActualSending;
    FParts.Events.Current()->Raise(control_event::OnSendingfileToPrint{
        idPeer, idFile, TFileToPrintStatus::Sending, percent, FTotalToSend.load(), FActualSending.load()});
    return true;
}

void PrintingService::SendChunkIfListed(const QString& idPeer, const QString& idFile, int32_t Chunk) {
    if (!FStopped.load() && FJobs.Find(idFile, TPrintRole::Sending, idPeer))
        SendChunk(idFile, Chunk, idPeer);
}

void PrintingService::EndSent(const QString& idPeer, const QString& idFile, QChar Ending, const QString& LogPrefix) {
    const bool dispatcher = LogPrefix.startsWith(QStringLiteral("[ClientWebRTCReceiveData]"));
    if (Ending == QLatin1Char('A'))
        Log(LogPrefix + QStringLiteral("Aborted ") + idFile, dispatcher);
    else if (Ending == QLatin1Char('E'))
        Log(LogPrefix + QStringLiteral("Error ") + idFile, dispatcher);
    // Only the receiver of a job ends it: another peer's word removes nothing.
    if (const TPrintJob job = FJobs.Find(idFile, TPrintRole::Sending, idPeer); job && FJobs.Remove(job)) {
        Log(LogPrefix + (dispatcher ? QStringLiteral("delete FileToPrint ") : QStringLiteral("Delete FileToPrint ")) +
                idFile + QLatin1Char(' ') + job->Filename(),
            false);
        DeletePrintSpoolFile(job->Filename());
    }
    if (FJobs.Count() == 0) {
        Log(LogPrefix + QStringLiteral("GV_ListFileToPrint void"), false);
        FTotalToSend = 0;
        FActualSending = 0;
        FParts.Events.Current()->Raise(
            control_event::OnSendingfileToPrint{idPeer, idFile, TFileToPrintStatus::Complete, 0, 0, 0});
    }
}

void PrintingService::Stop() {
    FActualSending = 0;
    FTotalToSend = 0;
    FStopped = true;
    try {
        std::vector<TPrintJob> jobs = FJobs.Snapshot();
        std::reverse(jobs.begin(), jobs.end());
        QSet<QString> told;
        for (const TPrintJob& job : jobs) {
            if (const std::shared_ptr<TPeer> peer = job->Peer(); peer && !told.contains(peer->GetIdPeer())) {
                told.insert(peer->GetIdPeer());
                Log(QStringLiteral("[StopSendFileToControlPrinter] Send |AFTP| to") + peer->GetIdPeer(), false);
                peer->SendDataToPeer(EncodePeerMessage(peer_message::PrintJobsDropped{}));
            }
            if (FJobs.Remove(job)) {
                Log(QStringLiteral("[StopSendFileToControlPrinter] DEstroy ") + job->ID() + QLatin1Char(' ') +
                        job->Filename(),
                    false);
                DeletePrintSpoolFile(job->Filename());
            }
        }
    } catch (...) {
        Log(QStringLiteral("[StopSendFileToControlPrinter] EX ") + CurrentExceptionText(), true);
    }
}

void PrintingService::RaiseSending(const control_event::OnSendingfileToPrint& event) {
    const auto events = FParts.Events.Current();
    if (!events->Handles<control_event::OnSendingfileToPrint>())
        return;
    if (IsMainThread()) {
        events->Raise(event);
        return;
    }
    RunOnMainThreadAndWait([&] { events->Raise(event); });
    Clock::sleepFor(std::chrono::milliseconds(50));
}
