// The sending side of the print relay: the offer of a spooled file, the chunks the receiver asks
// for, the end of a job and the stop of all printing to peers.
#include "desktopcontrol/print_relay.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/exception_text.h"
#include "foundation/main_thread_call.h"
#include "desktopcontrol/main_thread_check.h"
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

bool TZRTCDesktopControl::SendFileToControlPrinter(const QString& idControl, const QString& filename) {
    if (FStopSendFileControlPrinter.load())
        return false;
    if (!QFileInfo(filename).isFile()) {
        WriteLog(QStringLiteral("[SendFileToControlPrinter] : ") + idControl + QStringLiteral(" : ") + filename +
                     QStringLiteral(" not Exist"),
                 true, false);
        return false;
    }
    FOneShotTasks.Launch([this, idControl, filename](std::stop_token) {
        // The group's destruction waits for this thread, so the component outlives it.
        Guarded("SendFileToControlPrinter", [&] { OfferFileToPrint(idControl, filename); });
    });
    WriteLog(QStringLiteral("[SendFileToControlPrinter] ") + idControl + QStringLiteral(" : start TH "), false, false);
    return true;
}

void TZRTCDesktopControl::OfferFileToPrint(const QString& idControl, const QString& filename) {
    WriteLog(OfferLog + idControl + QStringLiteral(" : started "), false, false);
    const std::shared_ptr<TPeer> peer = std::dynamic_pointer_cast<TPeer>(GetPeer(idControl));
    if (!peer) {
        WriteLog(OfferLog + QStringLiteral("peer not found "), false, false);
        return;
    }
    WriteLog(OfferLog + idControl + QStringLiteral(" : create stream from ") + filename, false, false);
    const TPrintJob job = TTFileToPrint::ForSending(peer, filename);
    if (!job->Error().isEmpty()) {
        WriteLog(OfferLog + idControl + QStringLiteral(" : File to print error - ") + job->Error(), false, false);
        return;
    }
    if (job->FileSize() == 0) {
        WriteLog(OfferLog + idControl + QStringLiteral(" : FileR size 0"), false, false);
        return;
    }
    if (!FitsPrintChunkPacket(*job)) {
        WriteLog(OfferLog + idControl + QStringLiteral(" : ") + filename + QStringLiteral(" too big to print: %1 chunks, at most %2")
                                                                              .arg(job->Chunk_tot())
                                                                              .arg(kMaxPrintChunks),
                 true, false);
        return;
    }
    if (!AddFileToPrint(job)) {
        WriteLog(QStringLiteral("[SendFileToControlPrinter] TH :") + job->ID() + QStringLiteral(" not added to send list"),
                 true, false);
        return;
    }
    const int32_t total = ++FFileToPrintTotalToSend;
    const QString command = EncodePeerMessage(peer_message::PrintOffer{job->ID(), job->FileSize(), job->Chunk_tot()});
    uint64_t channel = 0;
    if (!SecureSendPackToPeer(idControl, PkT_TXT, command, channel, false, QByteArray(), kSecureSendTimeoutMs)) {
        WriteLog(OfferLog + QStringLiteral("ERROR Message not sended "), false, false);
        return;
    }
    const int32_t actual = FFileToPrintActualSending.load();
    WriteLog(OfferLog + idControl + QStringLiteral(" %1/%2 send cmd ").arg(actual).arg(total) + command, false, false);
    Events()->Raise(
        control_event::OnSendingfileToPrint{idControl, job->ID(), TFileToPrintStatus::Queded, 0, total, actual});
}

bool TZRTCDesktopControl::SendChunkOfFileToPrint(const QString& idFile, int32_t numChunk, const QString& idPeer) {
    // Only the peer the job was offered to gets its chunks: an id is easily guessed.
    const TPrintJob job = FindPrintJob(idFile, TPrintRole::Sending, idPeer);
    if (!job) {
        WriteLog(QStringLiteral("[SendChunkOfFileToPrint] :") + idPeer + QStringLiteral(" [") + idFile +
                     QStringLiteral("] not found "),
                 true, false);
        return false;
    }
    int32_t size = 0;
    int32_t percent = 0;
    QString checksum;
    const QByteArray bytes = job->GetChunk(numChunk, size, checksum, percent);
    if (bytes.isEmpty()) {
        WriteLog(QStringLiteral("[SendChunkOfFileToPrint] :") + idPeer + QStringLiteral(" [") + idFile +
                     QStringLiteral("] : send chunk %1 / %2 ERR: READ FILE").arg(numChunk).arg(job->Chunk_tot()),
                 true, false);
        return false;
    }
    uint64_t channel = 0;
    if (!SecureSendPackToPeer(idPeer, PkT_FileToPrintChunk, QString(), channel, false,
                              PrintChunkPacket(idFile, numChunk, job->Chunk_tot(), bytes, checksum),
                              kSecureSendTimeoutMs)) {
        WriteLog(QStringLiteral("[SendChunkOfFileToPrint] not sended "), true, false);
        return false;
    }
    if (numChunk == 1)
        ++FFileToPrintActualSending;
    Events()->Raise(control_event::OnSendingfileToPrint{idPeer, idFile, TFileToPrintStatus::Sending, percent,
                                                        FFileToPrintTotalToSend.load(),
                                                        FFileToPrintActualSending.load()});
    return true;
}

void TZRTCDesktopControl::DoSendChunkOfFileToPrint(const QString& idPeer, const QString& idFile, int32_t ActChunk) {
    if (!FStopSendFileControlPrinter.load() && FindPrintJob(idFile, TPrintRole::Sending, idPeer))
        SendChunkOfFileToPrint(idFile, ActChunk, idPeer);
}

void TZRTCDesktopControl::DoOnSendFileToPrint(const QString& idPeer, const QString& idFile, bool Aborted, bool Error) {
    const QChar ending = Aborted ? QLatin1Char('A') : Error ? QLatin1Char('E') : QLatin1Char('O');
    EndSentFileToPrint(idPeer, idFile, ending, QStringLiteral("[DoOnSendFileToPrint]: "));
}

void TZRTCDesktopControl::EndSentFileToPrint(const QString& idPeer, const QString& idFile, QChar Ending,
                                             const QString& LogPrefix) {
    const bool dispatcher = LogPrefix.startsWith(QStringLiteral("[ClientWebRTCReceiveData]"));
    if (Ending == QLatin1Char('A'))
        WriteLog(LogPrefix + QStringLiteral("Aborted ") + idFile, dispatcher, false);
    else if (Ending == QLatin1Char('E'))
        WriteLog(LogPrefix + QStringLiteral("Error ") + idFile, dispatcher, false);
    // Only the receiver of a job ends it: another peer's word removes nothing.
    if (const TPrintJob job = FindPrintJob(idFile, TPrintRole::Sending, idPeer); job && RemovePrintJob(job)) {
        WriteLog(LogPrefix + (dispatcher ? QStringLiteral("delete FileToPrint ") : QStringLiteral("Delete FileToPrint ")) +
                     idFile + QLatin1Char(' ') + job->Filename(),
                 false, false);
        DeletePrintSpoolFile(job->Filename());
    }
    if (CountPrintJobs() == 0) {
        WriteLog(LogPrefix + QStringLiteral("GV_ListFileToPrint void"), false, false);
        FFileToPrintTotalToSend = 0;
        FFileToPrintActualSending = 0;
        Events()->Raise(control_event::OnSendingfileToPrint{idPeer, idFile, TFileToPrintStatus::Complete, 0, 0, 0});
    }
}

void TZRTCDesktopControl::StopSendFileToControlPrinter() {
    FFileToPrintActualSending = 0;
    FFileToPrintTotalToSend = 0;
    FStopSendFileControlPrinter = true;
    try {
        std::vector<TPrintJob> jobs = PrintJobs();
        std::reverse(jobs.begin(), jobs.end());
        QSet<QString> told;
        for (const TPrintJob& job : jobs) {
            if (const std::shared_ptr<TPeer> peer = job->Peer(); peer && !told.contains(peer->GetIdPeer())) {
                told.insert(peer->GetIdPeer());
                WriteLog(QStringLiteral("[StopSendFileToControlPrinter] Send |AFTP| to") + peer->GetIdPeer(), false,
                         false);
                peer->SendDataToPeer(EncodePeerMessage(peer_message::PrintJobsDropped{}));
            }
            if (RemovePrintJob(job)) {
                WriteLog(QStringLiteral("[StopSendFileToControlPrinter] DEstroy ") + job->ID() + QLatin1Char(' ') +
                             job->Filename(),
                         false, false);
                DeletePrintSpoolFile(job->Filename());
            }
        }
    } catch (...) {
        WriteLog(QStringLiteral("[StopSendFileToControlPrinter] EX ") + CurrentExceptionText(), true, false);
    }
}

void TZRTCDesktopControl::DoOnSendingfileToPrint(const QString& id, const QString& idFile, TFileToPrintStatus Status,
                                                 int32_t Progress, int32_t ToSend, int32_t Sending) {
    const auto events = Events();
    const control_event::OnSendingfileToPrint event{id, idFile, Status, Progress, ToSend, Sending};
    if (!events->Handles<control_event::OnSendingfileToPrint>())
        return;
    if (IsMainThread()) {
        events->Raise(event);
        return;
    }
    RunOnMainThreadAndWait([&] { events->Raise(event); });
    Clock::sleepFor(std::chrono::milliseconds(50));
}
