#include "transport/files_to_print.h"

#include <algorithm>

namespace {

template <class Jobs>
auto LastWithId(Jobs& jobs, const QString& IDFile) {
    return std::find_if(jobs.rbegin(), jobs.rend(), [&](const auto& job) { return job->ID() == IDFile; });
}

}  // namespace

TFilesToPrint::Job TFilesToPrint::Find(const QString& IDFile) const {
    std::lock_guard lock(FLock);
    const auto found = std::find_if(FJobs.begin(), FJobs.end(), [&](const Job& job) { return job->ID() == IDFile; });
    return found == FJobs.end() ? nullptr : *found;
}

TFilesToPrint::Job TFilesToPrint::FindFirst(const std::function<bool(const TTFileToPrint&)>& Match) const {
    std::lock_guard lock(FLock);
    const auto found = std::find_if(FJobs.begin(), FJobs.end(), [&](const Job& job) { return Match(*job); });
    return found == FJobs.end() ? nullptr : *found;
}

bool TFilesToPrint::Add(Job FileToPrint) {
    if (!FileToPrint)
        return false;
    std::lock_guard lock(FLock);
    FJobs.push_back(std::move(FileToPrint));
    return true;
}

bool TFilesToPrint::Replace(Job FileToPrint) {
    if (!FileToPrint)
        return false;
    std::lock_guard lock(FLock);
    const auto found = LastWithId(FJobs, FileToPrint->ID());
    if (found == FJobs.rend())
        return false;
    *found = std::move(FileToPrint);
    return true;
}

bool TFilesToPrint::Remove(const QString& IDFile, QString& FileName) {
    FileName.clear();
    std::lock_guard lock(FLock);
    const auto found = LastWithId(FJobs, IDFile);
    if (found == FJobs.rend())
        return false;
    FileName = (*found)->Filename();
    FJobs.erase(std::next(found).base());
    return true;
}

bool TFilesToPrint::RemoveJob(const Job& Which) {
    std::lock_guard lock(FLock);
    return std::erase(FJobs, Which) > 0;
}

std::vector<TFilesToPrint::Job> TFilesToPrint::TakeAllOfPeer(const QString& IdPeer) {
    std::vector<Job> taken;
    std::lock_guard lock(FLock);
    for (auto it = FJobs.rbegin(); it != FJobs.rend(); ++it)
        if ((*it)->Sender() == IdPeer)
            taken.push_back(*it);
    std::erase_if(FJobs, [&](const Job& job) { return job->Sender() == IdPeer; });
    return taken;
}

bool TFilesToPrint::RemoveAllOfPeer(const QString& IdPeer) {
    std::lock_guard lock(FLock);
    return std::erase_if(FJobs, [&](const Job& job) { return job->Sender() == IdPeer; }) > 0;
}

void TFilesToPrint::Clear() {
    std::lock_guard lock(FLock);
    FJobs.clear();
}

int TFilesToPrint::Count() const {
    std::lock_guard lock(FLock);
    return int(FJobs.size());
}

std::vector<TFilesToPrint::Job> TFilesToPrint::Snapshot() const {
    std::lock_guard lock(FLock);
    return FJobs;
}
