// The process's print-job list (the unit state's), the service's operations on it and the
// role-aware ones of the relay. Every operation takes the list's lock once; jobs are
// shared, so a job found stays valid while another thread removes it.
#include "desktopcontrol/printing/print_relay.h"

#include "desktopcontrol/desktop_control_unit_state.h"
#include "desktopcontrol/printing/printing_service.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/protocol/peer_codec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

auto& JobList() { return TDesktopControlUnitState::Instance().FilesToPrint; }

// Guards the fetch flag together with the appending and the hand-over of receiving jobs, so that
// an offer never lands between a fetch's end and the look for the next job.
std::mutex FetchLock;
bool Fetching = false;

// Counts the chunks that reached receiving jobs, so that a fetch waiting for one wakes when it
// comes instead of looking at the list in a loop.
std::mutex PrintChunkLock;
std::condition_variable_any PrintChunkWritten;
uint64_t PrintChunksSeen = 0;  // guarded by PrintChunkLock

TPrintJob FirstOfRole(const std::vector<TPrintJob>& Jobs, TPrintRole Role) {
    const auto it = std::find_if(Jobs.begin(), Jobs.end(), [&](const TPrintJob& job) { return RoleOf(*job) == Role; });
    return it == Jobs.end() ? nullptr : *it;
}

}  // namespace

TPrintRole RoleOf(const TTFileToPrint& Job) {
    return Job.Filename().isEmpty() ? TPrintRole::Receiving : TPrintRole::Sending;
}

TPrintJob FindPrintJob(const QString& IdFile, TPrintRole Role, const QString& IdPeer) {
    TPrintJob found;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        for (const TPrintJob& job : jobs)
            if (job->ID() == IdFile && RoleOf(*job) == Role && (IdPeer.isEmpty() || job->Sender() == IdPeer)) {
                found = job;
                return;
            }
    });
    return found;
}

bool RemovePrintJob(const TPrintJob& Job) {
    bool removed = false;
    JobList().update([&](std::vector<TPrintJob>& jobs) { removed = std::erase(jobs, Job) > 0; });
    return removed;
}

std::vector<TPrintJob> PrintJobs() { return JobList().get(); }

int CountPrintJobs() {
    int count = 0;
    JobList().update([&](std::vector<TPrintJob>& jobs) { count = int(jobs.size()); });
    return count;
}

void DeletePrintSpoolFile(const QString& Name) {
    if (!Name.isEmpty() && QFileInfo::exists(Name))
        QFile::remove(Name);
}

bool PrintingService::DropJobsOfPeer(const QString& IdPeer, const QString& LogPrefix) {
    std::vector<TPrintJob> taken;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
            if ((*it)->Sender() == IdPeer)
                taken.push_back(*it);
        std::erase_if(jobs, [&](const TPrintJob& job) { return job->Sender() == IdPeer; });
    });
    for (const TPrintJob& job : taken)
        if (RoleOf(*job) == TPrintRole::Sending) {
            Log(LogPrefix + QStringLiteral("delete FileToPrint ") + job->ID() + QLatin1Char(' ') + job->Filename(), false);
            DeletePrintSpoolFile(job->Filename());
        } else {
            // Whoever shows the reception's progress learns that this document will not come.
            RaiseReceived({IdPeer, job->ID(), job->Title(), TFileToPrintStatus::Aborted, QByteArray()});
        }
    return !taken.empty();
}

TPrintOffer AddPrintJobAndClaimFetch(const TPrintJob& Job) {
    std::lock_guard lock(FetchLock);
    bool listed = false;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        const auto ofPeer = std::count_if(jobs.begin(), jobs.end(), [&](const TPrintJob& job) {
            return RoleOf(*job) == TPrintRole::Receiving && job->Sender() == Job->Sender();
        });
        if (ofPeer >= kMaxPrintOffersPerPeer)
            return;
        jobs.push_back(Job);
        listed = true;
    });
    if (!listed)
        return TPrintOffer::Refused;
    const bool claimed = !Fetching;
    Fetching = true;
    return claimed ? TPrintOffer::Fetch : TPrintOffer::Queued;
}

TPrintJob NextPrintJobOrReleaseFetch() {
    std::lock_guard lock(FetchLock);
    TPrintJob next = FirstOfRole(JobList().get(), TPrintRole::Receiving);
    Fetching = next != nullptr;
    return next;
}

void ReleasePrintFetch() {
    std::lock_guard lock(FetchLock);
    Fetching = false;
}

QString PrintEndCommand(const QString& IdFile, QChar Ending) {
    return EncodePeerMessage(peer_message::PrintEnd{IdFile, Ending});
}

QString PrintChunkRequest(const QString& IdFile, int32_t Chunk) {
    return EncodePeerMessage(peer_message::PrintChunkRequest{IdFile, Chunk});
}

TPrintChunkWait WaitForPrintChunk(const TPrintChunkWaitFor& Wait, std::stop_token Stop) {
    for (;;) {
        // Read before the look: a chunk written after it wakes the wait below, and time that passes
        // after it cannot time out a chunk written meanwhile.
        const uint64_t seen = [] {
            std::lock_guard lock(PrintChunkLock);
            return PrintChunksSeen;
        }();
        const auto looked = Clock::now();
        if (Wait.BeforeLook)
            Wait.BeforeLook();
        const TPrintJob job = FindPrintJob(Wait.IdFile, TPrintRole::Receiving, Wait.IdPeer);
        if (!job)
            return TPrintChunkWait::Gone;
        if (job->GetPosition() >= Wait.Chunk)
            return TPrintChunkWait::Arrived;
        if (Wait.AfterMiss)
            Wait.AfterMiss(job->GetPosition());
        if (looked - std::max(Wait.Since, job->LastWritten()) > Wait.Within)
            return TPrintChunkWait::TimedOut;
        if (Stop.stop_requested())
            return TPrintChunkWait::Stopped;
        std::unique_lock lock(PrintChunkLock);
        PrintChunkWritten.wait_for(lock, Stop, Wait.Poll, [&] { return PrintChunksSeen != seen; });
    }
}

void NotifyPrintChunkWritten() {
    {
        std::lock_guard lock(PrintChunkLock);
        ++PrintChunksSeen;
    }
    PrintChunkWritten.notify_all();
}

// --- The list as the program edits it ----------------------------------------------------

TPrintJob PrintingService::Job(const QString& idFile) const {
    TPrintJob found;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        const auto it = std::find_if(jobs.begin(), jobs.end(), [&](const TPrintJob& job) { return job->ID() == idFile; });
        if (it != jobs.end())
            found = *it;
    });
    return found;
}

bool PrintingService::Add(const TPrintJob& FileToPrint) {
    if (!FileToPrint)
        return false;
    JobList().update([&](std::vector<TPrintJob>& jobs) { jobs.push_back(FileToPrint); });
    return true;
}

bool PrintingService::Replace(const TPrintJob& FileToPrint) {
    bool replaced = false;
    if (!FileToPrint)
        return false;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        const auto it = std::find_if(jobs.rbegin(), jobs.rend(),
                                     [&](const TPrintJob& job) { return job->ID() == FileToPrint->ID(); });
        if (it != jobs.rend()) {
            *it = FileToPrint;
            replaced = true;
        }
    });
    return replaced;
}

bool PrintingService::Remove(const QString& idFile, QString& FileName) {
    FileName.clear();
    bool removed = false;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        const auto it = std::find_if(jobs.rbegin(), jobs.rend(), [&](const TPrintJob& job) { return job->ID() == idFile; });
        if (it == jobs.rend())
            return;
        FileName = (*it)->Filename();
        jobs.erase(std::next(it).base());
        removed = true;
    });
    return removed;
}

bool PrintingService::RemoveAll() {
    JobList() = std::vector<TPrintJob>();
    return true;
}

bool PrintingService::RemoveAllOfPeer(const QString& idPeer) {
    bool removed = false;
    JobList().update([&](std::vector<TPrintJob>& jobs) {
        removed = std::erase_if(jobs, [&](const TPrintJob& job) { return job->Sender() == idPeer; }) > 0;
    });
    return removed;
}
