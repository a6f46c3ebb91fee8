// The receiving side of the print relay: accepting an offer, the two fetches and the hand-over of
// the finished document. One document is fetched at a time; offers that come meanwhile wait in
// the list and are fetched in turn when the running fetch ends, however it ends.
#include "desktopcontrol/printing/printing_service.h"

#include "desktopcontrol/printing/print_fetch_thread.h"
#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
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

void PrintingService::Accept(const QString& idPeer, const peer_message::PrintOffer& Offer, TFetch Fetch,
                             const QString& LogPrefix) {
    const QString& idFile = Offer.IdFile;
    const TPeerRef held = idFile.isEmpty() ? nullptr : FParts.Binding.Peer(idPeer);
    const std::shared_ptr<TPeer> peer = std::dynamic_pointer_cast<TPeer>(held);
    if (!peer)
        return;
    const TPrintJob job = TTFileToPrint::ForReceiving(peer, idFile, Offer.Size, Offer.Chunks);
    if (const QString refusal = OfferRefusal(*job); !refusal.isEmpty()) {
        // The sender keeps its spool file until it hears the job has ended.
        Log(LogPrefix + QStringLiteral("refused file to print ") + idFile.left(40) + QStringLiteral(": ") + refusal,
            true);
        SendEnd(idFile, held, QLatin1Char('E'));
        return;
    }
    const TPrintOffer offer = FJobs.AddAndClaimFetch(job);
    if (offer == TPrintOffer::Refused) {
        // The sender hears of it, so that it drops its job and spool file.
        Log(LogPrefix + QStringLiteral("refused file to print ") + idFile +
                QStringLiteral(": %1 offers of ").arg(kMaxPrintOffersPerPeer) + idPeer + QStringLiteral(" listed"),
            true);
        SendEnd(idFile, held, QLatin1Char('E'));
        return;
    }
    if (offer == TPrintOffer::Queued) {
        Log(LogPrefix + QStringLiteral("File in queue ") + idFile, false);
        FParts.Events.Current()->Raise(
            control_event::OnReceiveFileToPrint{idPeer, idFile, QString(), TFileToPrintStatus::Queded, QByteArray()});
        return;
    }
    Log(LogPrefix + QStringLiteral("Start to receive file to print ") + idFile, false);
    StartFetch(held, idFile, Fetch);
    FParts.Events.Current()->Raise(
        control_event::OnReceiveFileToPrint{idPeer, idFile, QString(), TFileToPrintStatus::Sending, QByteArray()});
}

PrintingService::PrintingService(SessionParts Parts) : FParts(Parts) {}

PrintingService::~PrintingService() { Close(); }

void PrintingService::Close() { FTasks.StopAndWait(); }

void PrintingService::StartFetch(const TPeerRef& Peer, const QString& idFile, TFetch Fetch) {
    // A fetch waits up to 1500 ms per chunk: never on the caller's thread. Close() waits for it,
    // so the service is still here.
    FTasks.Launch([this, Peer, idFile, Fetch](std::stop_token Stop) {
        if (Fetch == TFetch::Thread) {
            TTHRequestFilesToPrint(*this, Peer, idFile).Execute(Stop);
        } else {
            try {
                FetchOneByOne(Peer, idFile, Stop);
            } catch (...) {
                Log(QStringLiteral("[RequestChunkFileToPrint] EX ") + CurrentExceptionText(), true);
            }
        }
        if (Stop.stop_requested())
            FJobs.ReleaseFetch();
        else
            FetchNext(Fetch);
    });
}

void PrintingService::FetchNext(TFetch Fetch) {
    const TPrintJob next = FJobs.NextOrReleaseFetch();
    if (!next)
        return;
    const TPeerRef peer = next->Peer();
    FParts.Events.Current()->Raise(control_event::OnReceiveFileToPrint{next->Sender(), next->ID(), QString(),
                                                                       TFileToPrintStatus::Sending, QByteArray()});
    StartFetch(peer, next->ID(), Fetch);
}

void PrintingService::FetchOneByOne(const TPeerRef& Peer, const QString& idFile, std::stop_token Stop) {
    if (!Peer)
        return;
    const QString idPeer = Peer->GetIdPeer();
    const TPrintJob job = FJobs.Find(idFile, TPrintRole::Receiving, idPeer);
    bool complete = false;
    for (int32_t n = 1; job;) {
        Log(InComponentLog + QStringLiteral("request ") + idFile + QStringLiteral(" chunk %1").arg(n), false);
        const auto requested = Clock::now();
        if (!SendText(idPeer, PrintChunkRequest(idFile, n)))
            break;
        const TPrintChunkWait wait = FJobs.WaitForChunk(
            {.IdFile = idFile,
             .IdPeer = idPeer,
             .Chunk = n,
             .Since = requested,
             .Poll = std::chrono::milliseconds(50),
             .BeforeLook =
                 [&] { Log(InComponentLog + QStringLiteral("control if chunk %1 is recived").arg(n), false); },
             .AfterMiss =
                 [&](int32_t position) {
                     Log(InComponentLog + QStringLiteral("position %1 chunk not recived").arg(position), false);
                 }},
            Stop);
        if (wait == TPrintChunkWait::Stopped)
            return;
        if (wait != TPrintChunkWait::Arrived) {
            if (wait == TPrintChunkWait::TimedOut)
                Log(InComponentLog + QStringLiteral("time to receive chunk exceded chunk %1").arg(n), true);
            break;
        }
        Log(InComponentLog + QStringLiteral("chunk %1 recived").arg(n), false);
        if (n == job->Chunk_tot()) {
            complete = true;
            break;
        }
        Log(InComponentLog + QStringLiteral("request ") + idFile + QStringLiteral(" next chunk %1").arg(n + 1), false);
        ++n;
    }
    if (!job)
        return;
    // The job leaves the list before the sender hears of its end (see the fetch thread).
    const bool listed = FJobs.Remove(job);
    if (!complete) {
        if (listed)
            SendEnd(idFile, Peer, QLatin1Char('E'));
        Log(InComponentLog + QStringLiteral(" request ") + idFile +
                QStringLiteral(" no received, destroy file to print"),
            false);
        return;
    }
    Log(InComponentLog + QStringLiteral("request ") + idFile + QStringLiteral(" Ended"), false);
    Log(QStringLiteral("[RequestChunkFileToPrint] : receive file Ended: send end file to print "), false);
    SendEnd(idFile, Peer, QLatin1Char('O'));
    if (const auto events = FParts.Events.Current(); events->Handles<control_event::OnReceiveFileToPrint>()) {
        Log(QStringLiteral("[RequestChunkFileToPrint] read stream "), false);
        const QByteArray document = job->FileW();
        const QString title = job->Title();
        RunOnMainThreadAndWait([&] {
            events->Raise(
                control_event::OnReceiveFileToPrint{idPeer, idFile, title, TFileToPrintStatus::Complete, document});
        });
    }
    Log(QStringLiteral("[RequestChunkFileToPrint] delete  ") + idFile + QLatin1Char(' '), false);
}

void PrintingService::SendEnd(const QString& idFile, const TPeerRef& Peer, QChar Opt) {
    if (Peer)
        SendText(Peer->GetIdPeer(), PrintEndCommand(idFile, Opt));
}

void PrintingService::RaiseReceived(const control_event::OnReceiveFileToPrint& Event) {
    FParts.Events.Current()->Raise(Event);
}

void PrintingService::ChunkReceived(const TPeerRef& Sender, const TPrintChunk& Chunk) {
    if (Sender)
        FParts.Log.Received("ClientWebRTCReceiveFileToPrint", Sender, Chunk.Data.size());
    try {
        // Only the job's own sender feeds it, and only with the chunk asked for next.
        const TPrintJob job =
            FJobs.Find(Chunk.IdFile, TPrintRole::Receiving, Sender ? Sender->GetIdPeer() : QString());
        if (!job) {
            Log(QStringLiteral("[ClientWebRTCReceiveFileToPrint]  ") + Chunk.IdFile + QStringLiteral(" not found "),
                true);
            return;
        }
        if (Chunk.Chunk != job->GetPosition() + 1 ||
            !job->WriteChunk(Chunk.Chunk, Chunk.Checksum, Chunk.ChunkSize, Chunk.Data))
            Log(QStringLiteral("[ClientWebRTCReceiveFileToPrint] Receive : ") + Chunk.IdFile +
                    QStringLiteral(" not check "),
                true);
        else
            FJobs.NotifyChunkWritten();
    } catch (...) {
        Log(QStringLiteral("[ClientWebRTCReceiveFileToPrint] EX ") + CurrentExceptionText(), true);
    }
}

void PrintingService::Log(const QString& Line, bool Error) const { FParts.Log.Write(Line, Error); }

bool PrintingService::SendText(const QString& idPeer, const QString& Text) const {
    const TSecurePack pack{.idPeer = idPeer, .SendType = PkT_TXT, .msg_txt = Text};
    uint64_t channel = 0;
    return SecureSendPack(FParts.Binding.SendLink(), pack, channel);
}
