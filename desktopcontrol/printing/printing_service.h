#pragma once
// The print relay of a session, both ways: a document spooled on this side offered to a peer and
// sent chunk by chunk as the peer asks for it, and a peer's offer fetched chunk by chunk and handed
// to the program. What the service keeps is its own: the jobs of both roles in one list
// (print_job_list.h), whether it still offers, the counts the program shows, and the threads that
// offer and fetch.
//
// Executor: its own task group. An offer and a fetch each run on a thread of the group (a send may
// wait for a busy channel, a fetch for every chunk of a document); the group's Close() asks them to
// stop and waits for them. A peer's words reach it on that peer's dispatch thread (the routers of
// peer_text_dispatch.cpp), the program's calls on their own threads. It reaches the rest of the
// session only through its parts (session_parts.h).

#include "desktopcontrol/desktop_control_events.h"
#include "desktopcontrol/printing/print_job_list.h"
#include "desktopcontrol/printing/print_relay.h"
#include "desktopcontrol/session/session_parts.h"
#include "platform/task_group.h"
#include "transport/data_channel_messages.h"
#include "transport/file_to_print.h"
#include "transport/protocol/peer_messages.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <atomic>
#include <memory>
#include <stop_token>

class IPeer;

class PrintingService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;
    // How a receiving job is fetched: on the fetch thread (print_fetch_thread.h), or chunk after
    // chunk by the service itself, one request at a time (the older peers' request word).
    enum class TFetch : uint8_t { Thread, OneByOne };

    explicit PrintingService(SessionParts Parts);
    // Close().
    ~PrintingService();
    PrintingService(const PrintingService&) = delete;
    PrintingService& operator=(const PrintingService&) = delete;

    // The session's end: every offer and fetch asked to stop and waited for, the fetch released.
    void Close();

    // --- Sending (print_relay_sending.cpp) ------------------------------------------------------
    // Offers a spooled file to a controller on a thread of the group; false when stopped or when
    // the file does not exist.
    bool Offer(const QString& idControl, const QString& FileName);
    // Chunk numChunk of the job to the peer as one print-chunk packet; true when it went out.
    bool SendChunk(const QString& idFile, int32_t numChunk, const QString& idPeer);
    // A chunk the engine asks for: sent only while offering and while the job is that peer's.
    void SendChunkIfListed(const QString& idPeer, const QString& idFile, int32_t Chunk);
    // The end of a sending job ("ERFTP" from its receiver, or the engine's word): the job and its
    // spool file go when that peer is the job's receiver; once no job is left the counts start again.
    void EndSent(const QString& idPeer, const QString& idFile, QChar Ending, const QString& LogPrefix);
    // Tells every peer with a job once, removes every job of both roles and refuses new offers.
    void Stop();
    void Start() { FStopped.store(false); }
    bool Stopped() const { return FStopped.load(); }
    int32_t TotalToSend() const { return FTotalToSend.load(); }
    int32_t ActualSending() const { return FActualSending.load(); }
    // Raised on the main thread (waited for), then 50 ms for the window.
    void RaiseSending(const control_event::OnSendingfileToPrint& Event);

    // --- Receiving (print_relay_receiving.cpp) --------------------------------------------------
    // A peer's offer: listed and fetched, queued behind the running fetch, or refused (too many
    // of that peer's, a packet that cannot describe it) with "ERFTP" 'E' to the sender.
    void Accept(const QString& idPeer, const peer_message::PrintOffer& Offer, TFetch Fetch, const QString& LogPrefix);
    // A chunk of a receiving job from its sender: written when it is the next one and checks out.
    // Never on the main thread (the session hands it off).
    void ChunkReceived(const TPeerRef& Sender, const TPrintChunk& Chunk);
    // "|ERFTP|" + id + "|" + Opt + "|" to the peer; nothing for none.
    void SendEnd(const QString& idFile, const TPeerRef& Peer, QChar Opt);
    void RaiseReceived(const control_event::OnReceiveFileToPrint& Event);
    // Every job exchanged with that peer goes, a sending one with its spool file, a receiving one
    // reported aborted; true when a job went.
    bool DropJobsOfPeer(const QString& idPeer, const QString& LogPrefix);

    // --- The list as the program edits it (print_job_list.cpp) -----------------------------------
    TPrintJob Job(const QString& idFile) const;
    bool Add(const TPrintJob& Job);
    bool Replace(const TPrintJob& Job);
    bool Remove(const QString& idFile, QString& FileName);
    bool RemoveAll();
    bool RemoveAllOfPeer(const QString& idPeer);

    // The session's print jobs, both roles.
    PrintJobList& Jobs() { return FJobs; }
    const PrintJobList& Jobs() const { return FJobs; }

    // What the fetch thread uses: the session's log and the guarded send of a text command.
    void Log(const QString& Line, bool Error) const;
    bool SendText(const QString& idPeer, const QString& Text) const;

private:
    void OfferNow(const QString& idControl, const QString& FileName);
    void StartFetch(const TPeerRef& Peer, const QString& idFile, TFetch Fetch);
    void FetchNext(TFetch Fetch);
    void FetchOneByOne(const TPeerRef& Peer, const QString& idFile, std::stop_token Stop);

    SessionParts FParts;
    PrintJobList FJobs;
    std::atomic<bool> FStopped{false};
    std::atomic<int32_t> FTotalToSend{0};
    std::atomic<int32_t> FActualSending{0};
    TaskGroup FTasks;  // last: its threads use everything above
};
