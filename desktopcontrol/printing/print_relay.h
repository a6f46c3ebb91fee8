#pragma once
// What the print relay's files share: the role a job plays, the words of the relay, the bounds of
// a document and of a peer's offers, and what a wait for a requested chunk is told. The jobs
// themselves are the session's (print_job_list.h).
//
// Both roles live in one list, and an id is the offering side's word: a peer may offer an id this
// side already sends. So every step of the relay looks up a job by id, role and peer, and removes
// the very job it found.

#include "platform/sanitizer_slowdown.h"
#include "transport/file_to_print.h"

#include <QChar>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

using TPrintJob = std::shared_ptr<TTFileToPrint>;

enum class TPrintRole : uint8_t { Sending, Receiving };

// The 3-digit fields of the print-chunk packet bound a document to this many chunks.
inline constexpr int32_t kMaxPrintChunks = 999;
// Receiving jobs one peer may have listed at a time (fetched or waiting): each offer queues a
// job, and a peer must not grow the list without bound.
inline constexpr int32_t kMaxPrintOffersPerPeer = 32;
// How long a requested chunk may take to arrive verified.
inline constexpr std::chrono::milliseconds kPrintChunkWait = std::chrono::milliseconds{1500} * kSanitizerSlowdown;
// Chunk requests a fetch keeps out at a time: asked for one by one, each chunk waited for the
// round trip while the channel stood idle, and the relay ran at a third of the channel.
inline constexpr int32_t kPrintChunksAhead = 8;
// The receiver takes only the next chunk, so a sender that answered two requests out of order
// would have one of them dropped: a chunk that has not come this long after the one before, while
// later ones are asked for, is asked for again, and the fetch asks one at a time from then on.
inline constexpr std::chrono::milliseconds kPrintChunkAskAgain = std::chrono::milliseconds{500} * kSanitizerSlowdown;

// A sending job reads a spooled file; a receiving job has none.
TPrintRole RoleOf(const TTFileToPrint& Job);
// Deletes a sending job's spool file, when there is one.
void DeletePrintSpoolFile(const QString& Name);

// What an offer became (PrintJobList::AddAndClaimFetch): fetched at once, queued behind the
// running fetch, or refused.
enum class TPrintOffer : uint8_t { Fetch, Queued, Refused };

// "|ERFTP|" + id + "|" + ending + "|".
QString PrintEndCommand(const QString& IdFile, QChar Ending);
// "|CSMFTP|" + id + "|" + chunk + "|".
QString PrintChunkRequest(const QString& IdFile, int32_t Chunk);

enum class TPrintChunkWait : uint8_t { Arrived, Gone, TimedOut, Stopped };
struct TPrintChunkWaitFor {
    QString IdFile;
    QString IdPeer;
    int32_t Chunk = 0;
    // The time runs from Since or from the job's last chunk written, whichever is later (the
    // program's clock).
    std::chrono::steady_clock::time_point Since;
    std::chrono::milliseconds Within = kPrintChunkWait;
    std::chrono::milliseconds Poll{10};
    std::function<void()> BeforeLook;                  // optional, for log lines
    std::function<void(int32_t Position)> AfterMiss;   // optional, for log lines
};
