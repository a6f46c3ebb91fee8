#pragma once
// A print spooler of the test's own: cupsd started as a child on a Unix socket in a temporary
// folder, with every folder it writes (spool, cache, state, logs, its programs) in that folder and
// only the installed data shared. No network listener, no web interface, no browsing; the
// machine's own spooler is never touched. Its "capture" backend writes each job's document to
// captured/<job id>, so that a job can be compared byte for byte. Ended by its process id
// (SIGTERM, then waited for) when the object goes; the folder goes with it.

#include "tests/support/finished_child_process.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <sys/types.h>

class PrivateCups {
public:
    // `backendEnvironment`: NAME=VALUE entries the spooler passes to its backends and filters.
    explicit PrivateCups(const QStringList& backendEnvironment = {});
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // The spooler answers on its socket.
    bool started() const { return FPid > 0 && FStarted; }
    QString socketPath() const { return FFolder.filePath(QStringLiteral("cups.sock")); }
    // Where the spooler finds its backends ("backend/" below it), as CUPS_SERVERBIN names it.
    QString serverBinPath() const { return FFolder.filePath(QStringLiteral("serverbin")); }
    // What a job the capture backend printed left: its document, empty when there is none yet.
    QString capturedPath(int jobId) const;
    // The remote printer's driver package unpacked into this spooler's folder and its setup run
    // as the user runs it, against this spooler and below `dataRoot`: "" when the queue is made,
    // else what failed.
    std::string installRemotePrinterDriver(const QString& package, const QString& dataRoot) const;
    // Prints the document on the queue with lp; the job's number, 0 when the spooler refused it.
    int print(const QString& queue, const QString& document) const;
    // The spooler's error log so far, for a failure's message (the backends' messages are in it).
    std::string errorLog() const;
    // lpadmin, lp, lpstat... against this spooler ("-h" and the socket come first).
    FinishedChild run(const QString& tool, const QStringList& arguments) const;
    // A raw queue printing to the capture backend, described `description`.
    bool addCaptureQueue(const QString& name, const QString& description) const;

private:
    QTemporaryDir FFolder;
    pid_t FPid = -1;
    bool FStarted = false;
};
