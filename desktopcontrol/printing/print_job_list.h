#pragma once
// The print jobs of one session, both roles in one list, with the one fetch at a time and the
// wait for a requested chunk. The printing service owns it (printing_service.h); its fetches and
// offers use it on the service's task group, a peer's words on that peer's dispatch thread, the
// program's calls on theirs. Every operation on the jobs takes the list's lock once; jobs are
// shared, so a job found stays valid while another thread removes it.

#include "desktopcontrol/printing/print_relay.h"
#include "transport/files_to_print.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

class PrintJobList {
public:
    PrintJobList() = default;
    PrintJobList(const PrintJobList&) = delete;
    PrintJobList& operator=(const PrintJobList&) = delete;

    // --- Lookups and removals of one role, as the relay makes them ------------------------------
    // The first job from the start with that id and role; with a peer id, only one exchanged with
    // that peer. Null when none.
    TPrintJob Find(const QString& IdFile, TPrintRole Role, const QString& IdPeer = QString()) const;
    // Takes that very job out of the list; false when it was no longer there.
    bool Remove(const TPrintJob& Job) { return FJobs.RemoveJob(Job); }
    std::vector<TPrintJob> Snapshot() const { return FJobs.Snapshot(); }
    int Count() const { return FJobs.Count(); }
    // Every job exchanged with that peer, taken out, last listed first.
    std::vector<TPrintJob> TakeAllOfPeer(const QString& IdPeer) { return FJobs.TakeAllOfPeer(IdPeer); }

    // The list as the program edits it, by id whatever the role (files_to_print.h).
    TFilesToPrint& ByProgram() { return FJobs; }
    const TFilesToPrint& ByProgram() const { return FJobs; }

    // --- One fetch at a time --------------------------------------------------------------------
    // Appends a receiving job unless its peer has kMaxPrintOffersPerPeer receiving jobs listed
    // already (Refused, the job not listed); Fetch when no fetch was running (one is from now on),
    // else Queued.
    TPrintOffer AddAndClaimFetch(const TPrintJob& Job);
    // The running fetch has ended: the first receiving job still listed, which is fetched next;
    // null when none, and then no fetch runs any more.
    TPrintJob NextOrReleaseFetch();
    void ReleaseFetch();

    // --- The wait for a requested chunk ---------------------------------------------------------
    // A chunk was written to a receiving job: the waits for chunks look at once.
    void NotifyChunkWritten();
    // Looks at the receiving job until its position reaches Wait.Chunk (Arrived; a later chunk
    // written meanwhile counts too), the job has left the list (Gone), Wait.Within has passed
    // (TimedOut) or Stop is asked (Stopped). A chunk written or the stop wakes it at once;
    // otherwise it looks again after Wait.Poll, for the time-out on the program's clock and a job
    // that left. BeforeLook and AfterMiss run around each look.
    TPrintChunkWait WaitForChunk(const TPrintChunkWaitFor& Wait, std::stop_token Stop);

private:
    TFilesToPrint FJobs;
    // Guards the fetch flag together with the appending and the hand-over of receiving jobs, so
    // that an offer never lands between a fetch's end and the look for the next job, nor two
    // offers of one peer past its bound.
    std::mutex FFetchLock;
    bool FFetching = false;
    // Counts the chunks that reached receiving jobs, so that a fetch waiting for one wakes when it
    // comes instead of looking at the list in a loop.
    std::mutex FChunkLock;
    std::condition_variable_any FChunkWritten;
    uint64_t FChunksSeen = 0;  // guarded by FChunkLock
};
