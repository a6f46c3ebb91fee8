#pragma once
// Plays the role of a named Windows job object with the kill-on-close limit: a named group of
// the children the program started, each of which dies when the program ends, however it ends.
// The program never closes a job, so a job lives as long as the process.

#include "platform/process_spawner.h"

#include <QList>
#include <QString>
#include <memory>
#include <mutex>

class ProcessJob {
public:
    // Creates the job of that name, or opens it when it exists; null when no child can be
    // started (the spawner thread cannot run). Any thread.
    static std::shared_ptr<ProcessJob> open(const QString& name);

    const QString& name() const { return FName; }
    // Starts a child inside the job (it dies with the program). Any thread.
    ChildStarted start(ChildStart start);
    // The job's children that still run, in start order. Any thread.
    QList<uint32_t> runningProcesses() const;

    explicit ProcessJob(QString name, ProcessSpawner& spawner) : FName(std::move(name)), FSpawner(spawner) {}

private:
    const QString FName;
    ProcessSpawner& FSpawner;
    mutable std::mutex FLock;  // guards FChildren
    QList<uint32_t> FChildren;
};
