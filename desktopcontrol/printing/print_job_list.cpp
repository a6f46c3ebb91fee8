// The session's print-job list (print_job_list.h), the relay's stateless helpers and the
// service's operations on its list.
#include "desktopcontrol/printing/print_job_list.h"

#include "desktopcontrol/printing/printing_service.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/protocol/peer_codec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

TPrintRole RoleOf(const TTFileToPrint& Job) {
    return Job.Filename().isEmpty() ? TPrintRole::Receiving : TPrintRole::Sending;
}

void DeletePrintSpoolFile(const QString& Name) {
    if (!Name.isEmpty() && QFileInfo::exists(Name))
        QFile::remove(Name);
}

QString PrintEndCommand(const QString& IdFile, QChar Ending) {
    return EncodePeerMessage(peer_message::PrintEnd{IdFile, Ending});
}

QString PrintChunkRequest(const QString& IdFile, int32_t Chunk) {
    return EncodePeerMessage(peer_message::PrintChunkRequest{IdFile, Chunk});
}

// --- The list ----------------------------------------------------------------------------------

TPrintJob PrintJobList::Find(const QString& IdFile, TPrintRole Role, const QString& IdPeer) const {
    return FJobs.FindFirst([&](const TTFileToPrint& job) {
        return job.ID() == IdFile && RoleOf(job) == Role && (IdPeer.isEmpty() || job.Sender() == IdPeer);
    });
}

// --- One fetch at a time -------------------------------------------------------------------------

TPrintOffer PrintJobList::AddAndClaimFetch(const TPrintJob& Job) {
    std::lock_guard fetch(FFetchLock);
    const std::vector<TPrintJob> jobs = FJobs.Snapshot();
    const auto ofPeer = std::count_if(jobs.begin(), jobs.end(), [&](const TPrintJob& job) {
        return RoleOf(*job) == TPrintRole::Receiving && job->Sender() == Job->Sender();
    });
    if (ofPeer >= kMaxPrintOffersPerPeer)
        return TPrintOffer::Refused;
    FJobs.Add(Job);
    const bool claimed = !FFetching;
    FFetching = true;
    return claimed ? TPrintOffer::Fetch : TPrintOffer::Queued;
}

TPrintJob PrintJobList::NextOrReleaseFetch() {
    std::lock_guard fetch(FFetchLock);
    TPrintJob next = FJobs.FindFirst([](const TTFileToPrint& job) { return RoleOf(job) == TPrintRole::Receiving; });
    FFetching = next != nullptr;
    return next;
}

void PrintJobList::ReleaseFetch() {
    std::lock_guard fetch(FFetchLock);
    FFetching = false;
}

// --- The wait for a requested chunk ------------------------------------------------------------

TPrintChunkWait PrintJobList::WaitForChunk(const TPrintChunkWaitFor& Wait, std::stop_token Stop) {
    for (;;) {
        // Read before the look: a chunk written after it wakes the wait below, and time that passes
        // after it cannot time out a chunk written meanwhile.
        const uint64_t seen = [this] {
            std::lock_guard lock(FChunkLock);
            return FChunksSeen;
        }();
        const auto looked = Clock::now();
        if (Wait.BeforeLook)
            Wait.BeforeLook();
        const TPrintJob job = Find(Wait.IdFile, TPrintRole::Receiving, Wait.IdPeer);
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
        std::unique_lock lock(FChunkLock);
        FChunkWritten.wait_for(lock, Stop, Wait.Poll, [&] { return FChunksSeen != seen; });
    }
}

void PrintJobList::NotifyChunkWritten() {
    {
        std::lock_guard lock(FChunkLock);
        ++FChunksSeen;
    }
    FChunkWritten.notify_all();
}

// --- The service's list ------------------------------------------------------------------------

bool PrintingService::DropJobsOfPeer(const QString& IdPeer, const QString& LogPrefix) {
    const std::vector<TPrintJob> taken = FJobs.TakeAllOfPeer(IdPeer);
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

// --- The list as the program edits it ----------------------------------------------------

TPrintJob PrintingService::Job(const QString& idFile) const { return FJobs.ByProgram().Find(idFile); }

bool PrintingService::Add(const TPrintJob& FileToPrint) { return FJobs.ByProgram().Add(FileToPrint); }

bool PrintingService::Replace(const TPrintJob& FileToPrint) { return FJobs.ByProgram().Replace(FileToPrint); }

bool PrintingService::Remove(const QString& idFile, QString& FileName) {
    return FJobs.ByProgram().Remove(idFile, FileName);
}

bool PrintingService::RemoveAll() {
    FJobs.ByProgram().Clear();
    return true;
}

bool PrintingService::RemoveAllOfPeer(const QString& idPeer) { return FJobs.ByProgram().RemoveAllOfPeer(idPeer); }
