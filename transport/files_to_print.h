#pragma once
// A list of remote-print jobs, of both roles and all peers, in the order they were added. The
// session's printing service keeps its jobs in one (desktopcontrol/printing/print_job_list.h);
// its dispatcher, offer, fetch and chunk-storing threads all change it, so every operation takes
// the list's lock; jobs are shared, so a job one thread found stays valid while another removes
// it from the list.

#include "transport/file_to_print.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TFilesToPrint {
public:
    using Job = std::shared_ptr<TTFileToPrint>;

    // The first job from the start whose ID equals IDFile; null when none.
    Job Find(const QString& IDFile) const;
    // The first job from the start that Match takes (called under the list's lock); null when none.
    Job FindFirst(const std::function<bool(const TTFileToPrint&)>& Match) const;
    // Appends the job; false for a null job.
    bool Add(Job FileToPrint);
    // Searching from the end, puts FileToPrint in place of the first job with its ID; false when
    // there is none.
    bool Replace(Job FileToPrint);
    // Searching from the end, removes the first job with that ID and gives its file name; false
    // and an empty name when there is none.
    bool Remove(const QString& IDFile, QString& FileName);
    // Removes that very job; false when it was no longer listed.
    bool RemoveJob(const Job& Which);
    // Removes every job exchanged with that peer; true when at least one was.
    bool RemoveAllOfPeer(const QString& IdPeer);
    // Removes every job exchanged with that peer and gives them, the last listed first.
    std::vector<Job> TakeAllOfPeer(const QString& IdPeer);
    void Clear();
    int Count() const;
    // The jobs as they are now, in order.
    std::vector<Job> Snapshot() const;

private:
    mutable std::mutex FLock;  // guards FJobs
    std::vector<Job> FJobs;
};
