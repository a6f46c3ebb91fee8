#include "platform/process_job.h"

#include <map>

std::shared_ptr<ProcessJob> ProcessJob::open(const QString& name) {
    static std::mutex lock;  // guards jobs
    static std::map<QString, std::shared_ptr<ProcessJob>> jobs;
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (spawner == nullptr)
        return nullptr;
    const std::lock_guard guard(lock);
    std::shared_ptr<ProcessJob>& job = jobs[name];
    if (!job)
        job = std::make_shared<ProcessJob>(name, *spawner);
    return job;
}

ChildStarted ProcessJob::start(ChildStart start) {
    start.dieWithProgram = true;
    const ChildStarted started = FSpawner.start(start);
    if (started.processId != 0) {
        const std::lock_guard guard(FLock);
        // Ended children leave the record, so it holds at most the children running now.
        FChildren.removeIf([this](uint32_t id) { return FSpawner.exitCode(id).has_value(); });
        FChildren.append(started.processId);
    }
    return started;
}

QList<uint32_t> ProcessJob::runningProcesses() const {
    const std::lock_guard guard(FLock);
    QList<uint32_t> running;
    for (uint32_t id : FChildren) {
        if (!FSpawner.exitCode(id))
            running.append(id);
    }
    return running;
}
