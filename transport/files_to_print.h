#pragma once
// The remote-print jobs in progress, of both roles and all peers, in the order they were added.
// The session component's dispatcher, offer, fetch and chunk-storing threads all change it, so
// every operation takes the list's lock; jobs are shared, so a job one thread found stays valid
// while another removes it from the list.

#include "transport/file_to_print.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class TFilesToPrint {
public:
    using Job = std::shared_ptr<TTFileToPrint>;

    // The first job from the start whose ID equals IDFile; null when none.
    Job Find(const QString& IDFile) const;
    // Appends the job; false for a null job.
    bool Add(Job FileToPrint);
    // Searching from the end, puts FileToPrint in place of the first job with its ID; false when
    // there is none.
    bool Replace(Job FileToPrint);
    // Searching from the end, removes the first job with that ID and gives its file name; false
    // and an empty name when there is none.
    bool Remove(const QString& IDFile, QString& FileName);
    // Removes every job exchanged with that peer; true when at least one was.
    bool RemoveAllOfPeer(const QString& IdPeer);
    void Clear();
    int Count() const;
    // The jobs as they are now, in order.
    std::vector<Job> Snapshot() const;

private:
    mutable std::mutex FLock;  // guards FJobs
    std::vector<Job> FJobs;
};

// The process's print-job list.
extern TFilesToPrint FilesToPrint;
