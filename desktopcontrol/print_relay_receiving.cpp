// The receiving side of the print relay: accepting an offer, the two fetches and the hand-over of
// the finished document. One document is fetched at a time; offers that come meanwhile wait in
// the list and are fetched in turn when the running fetch ends, however it ends.
#include "desktopcontrol/print_relay.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/print_fetch_thread.h"
#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "platform/clock.h"
#include "transport/peer.h"

namespace {

const QString InComponentLog = QStringLiteral("[RequestChunkFileToPrint] : ");

// Why an offer is not fetched; empty when it is. The packet's fixed fields bound what can arrive.
QString OfferRefusal(const TTFileToPrint& Job) {
    if (!Job.Error().isEmpty())
        return Job.Error();
    if (Job.ID().toUtf8().size() != 18)
        return QStringLiteral("id not of 18 characters");
    if (Job.Chunk_tot() < 1 || Job.Chunk_tot() > kMaxPrintChunks)
        return QStringLiteral("%1 chunks").arg(Job.Chunk_tot());
    return {};
}

}  // namespace

void TZRTCDesktopControl::DoRequestFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize,
                                               int32_t NChunks) {
    AcceptFileToPrint(idPeer, idFile, FileSize, NChunks, TPrintFetch::Thread, QStringLiteral("[DoRequestFileToPrint]: "));
}

void TZRTCDesktopControl::DoRequestChunkFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize,
                                                    int32_t NChunks) {
    AcceptFileToPrint(idPeer, idFile, FileSize, NChunks, TPrintFetch::InComponent,
                      QStringLiteral("[RequestChunkFileToPrint]: "));
}

void TZRTCDesktopControl::AcceptFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize,
                                            int32_t NChunks, TPrintFetch Fetch, const QString& LogPrefix) {
    const TPeerRef held = idFile.isEmpty() ? nullptr : GetPeer(idPeer);
    const std::shared_ptr<TPeer> peer = std::dynamic_pointer_cast<TPeer>(held);
    if (!peer)
        return;
    const TPrintJob job = TTFileToPrint::ForReceiving(peer, idFile, FileSize, NChunks);
    if (const QString refusal = OfferRefusal(*job); !refusal.isEmpty()) {
        // The sender keeps its spool file until it hears the job has ended.
        WriteLog(LogPrefix + QStringLiteral("refused file to print ") + idFile.left(40) + QStringLiteral(": ") + refusal,
                 true, false);
        SendEndFileToPrint(idFile, held, QLatin1Char('E'));
        return;
    }
    const TPrintOffer offer = AddPrintJobAndClaimFetch(job);
    if (offer == TPrintOffer::Refused) {
        // The sender hears of it, so that it drops its job and spool file.
        WriteLog(LogPrefix + QStringLiteral("refused file to print ") + idFile +
                     QStringLiteral(": %1 offers of ").arg(kMaxPrintOffersPerPeer) + idPeer + QStringLiteral(" listed"),
                 true, false);
        SendEndFileToPrint(idFile, held, QLatin1Char('E'));
        return;
    }
    if (offer == TPrintOffer::Queued) {
        WriteLog(LogPrefix + QStringLiteral("File in queue ") + idFile, false, false);
        Events()->Raise(
            control_event::OnReceiveFileToPrint{idPeer, idFile, QString(), TFileToPrintStatus::Queded, QByteArray()});
        return;
    }
    WriteLog(LogPrefix + QStringLiteral("Start to receive file to print ") + idFile, false, false);
    if (Fetch == TPrintFetch::Thread)
        StartRequestFilesToPrint(held, idFile);
    else
        RequestChunkFileToPrint(held, idFile, 1);
    Events()->Raise(
        control_event::OnReceiveFileToPrint{idPeer, idFile, QString(), TFileToPrintStatus::Sending, QByteArray()});
}

void TZRTCDesktopControl::StartRequestFilesToPrint(const TPeerRef& Peer, const QString& idFile) {
    FOneShotTasks.Launch([this, Peer, idFile](std::stop_token Stop) {
        TTHRequestFilesToPrint(*this, Peer, idFile).Execute(Stop);
        // The group's destruction waits for this thread, so the component is still here.
        if (Stop.stop_requested())
            ReleasePrintFetch();
        else
            FetchNextFileToPrint(TPrintFetch::Thread);
    });
}

void TZRTCDesktopControl::RequestChunkFileToPrint(const TPeerRef& Peer, const QString& idFile, int32_t chunk) {
    // The fetch polls for up to 1500 ms per chunk: never on the caller's thread.
    FOneShotTasks.Launch([this, Peer, idFile, chunk](std::stop_token Stop) {
        Guarded("RequestChunkFileToPrint", [&] { FetchFileToPrintInComponent(Peer, idFile, chunk, Stop); });
        if (Stop.stop_requested())
            ReleasePrintFetch();
        else
            FetchNextFileToPrint(TPrintFetch::InComponent);
    });
}

void TZRTCDesktopControl::FetchNextFileToPrint(TPrintFetch Fetch) {
    const TPrintJob next = NextPrintJobOrReleaseFetch();
    if (!next)
        return;
    const TPeerRef peer = next->Peer();
    Events()->Raise(control_event::OnReceiveFileToPrint{next->Sender(), next->ID(), QString(),
                                                        TFileToPrintStatus::Sending, QByteArray()});
    if (Fetch == TPrintFetch::Thread)
        StartRequestFilesToPrint(peer, next->ID());
    else
        RequestChunkFileToPrint(peer, next->ID(), 1);
}

void TZRTCDesktopControl::FetchFileToPrintInComponent(const TPeerRef& Peer, const QString& idFile, int32_t chunk,
                                                      std::stop_token Stop) {
    if (!Peer)
        return;
    const QString idPeer = Peer->GetIdPeer();
    const TPrintJob job = FindPrintJob(idFile, TPrintRole::Receiving, idPeer);
    bool complete = false;
    for (int32_t n = chunk; job;) {
        WriteLog(InComponentLog + QStringLiteral("request ") + idFile + QStringLiteral(" chunk %1").arg(n), false, false);
        uint64_t channel = 0;
        const auto requested = Clock::now();
        if (!SecureSendPackToPeer(idPeer, PkT_TXT, PrintChunkRequest(idFile, n), channel, false, QByteArray(),
                                  kSecureSendTimeoutMs))
            break;
        const TPrintChunkWait wait = WaitForPrintChunk(
            {.IdFile = idFile,
             .IdPeer = idPeer,
             .Chunk = n,
             .Since = requested,
             .Poll = std::chrono::milliseconds(50),
             .BeforeLook = [&] { WriteLog(InComponentLog + QStringLiteral("control if chunk %1 is recived").arg(n), false, false); },
             .AfterMiss =
                 [&](int32_t position) {
                     WriteLog(InComponentLog + QStringLiteral("position %1 chunk not recived").arg(position), false, false);
                 }},
            Stop);
        if (wait == TPrintChunkWait::Stopped)
            return;
        if (wait != TPrintChunkWait::Arrived) {
            if (wait == TPrintChunkWait::TimedOut)
                WriteLog(InComponentLog + QStringLiteral("time to receive chunk exceded chunk %1").arg(n), true, false);
            break;
        }
        WriteLog(InComponentLog + QStringLiteral("chunk %1 recived").arg(n), false, false);
        if (n == job->Chunk_tot()) {
            complete = true;
            break;
        }
        WriteLog(InComponentLog + QStringLiteral("request ") + idFile + QStringLiteral(" next chunk %1").arg(n + 1), false,
                 false);
        ++n;
    }
    if (!job)
        return;
    // The job leaves the list before the sender hears of its end (see the fetch thread).
    const bool listed = RemovePrintJob(job);
    if (!complete) {
        if (listed)
            SendEndFileToPrint(idFile, Peer, QLatin1Char('E'));
        WriteLog(InComponentLog + QStringLiteral(" request ") + idFile + QStringLiteral(" no received, destroy file to print"),
                 false, false);
        return;
    }
    WriteLog(InComponentLog + QStringLiteral("request ") + idFile + QStringLiteral(" Ended"), false, false);
    WriteLog(QStringLiteral("[RequestChunkFileToPrint] : receive file Ended: send end file to print "), false, false);
    SendEndFileToPrint(idFile, Peer, QLatin1Char('O'));
    if (const auto events = Events(); events->Handles<control_event::OnReceiveFileToPrint>()) {
        WriteLog(QStringLiteral("[RequestChunkFileToPrint] read stream "), false, false);
        const QByteArray document = job->FileW();
        const QString title = job->Title();
        RunOnMainThreadAndWait([&] {
            events->Raise(
                control_event::OnReceiveFileToPrint{idPeer, idFile, title, TFileToPrintStatus::Complete, document});
        });
    }
    WriteLog(QStringLiteral("[RequestChunkFileToPrint] delete  ") + idFile + QLatin1Char(' '), false, false);
}

void TZRTCDesktopControl::SendEndFileToPrint(const QString& idFile, const TPeerRef& peer, QChar Opt) {
    if (!peer)
        return;
    uint64_t channel = 0;
    SecureSendPackToPeer(peer->GetIdPeer(), PkT_TXT, PrintEndCommand(idFile, Opt), channel, false, QByteArray(),
                         kSecureSendTimeoutMs);
}

void TZRTCDesktopControl::DoOnReceiveFileToPrint(const QString& PeerId, const QString& IDFile, const QString& TitleDoc,
                                                 TFileToPrintStatus Status, const QByteArray& Data) {
    Events()->Raise(control_event::OnReceiveFileToPrint{PeerId, IDFile, TitleDoc, Status, Data});
}
