#pragma once
// Runs the companion stand-in as a child of the test: started from a folder of the given name
// (so it takes that folder's role) or with "--role=", with a script and a records folder of the
// test's own. The child is ended by its process id when the fixture goes, also after a failed
// assertion. Records are read from the files the companion writes (see companion_records.h).
// What it prints goes on to the test's output. Started with fork and exec (LineChildProcess),
// never through QProcess, for the reason line_child_process.h gives.

#include "tests/support/line_child_process.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct CompanionStart {
    QString program;         // the stand-in's executable
    QString word;            // the role's word ("CLIREW", ...): names the records
    QString folderName;      // start from <recordsFolder>/<folderName>/ZandrexRemote; empty: as it is
    QStringList arguments;   // after the program path
    QString script;          // ZR_COMPANION_SCRIPT
    QString recordsFolder;   // ZR_COMPANION_RECORDS, also where the start folder is made
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();  // the child's whole environment
};

class CompanionProcess {
public:
    explicit CompanionProcess(CompanionStart start);
    ~CompanionProcess();  // SIGTERM to its pid, then SIGKILL when it has not ended within 3 s
    CompanionProcess(const CompanionProcess&) = delete;
    CompanionProcess& operator=(const CompanionProcess&) = delete;

    bool started() const { return FPid > 0; }
    qint64 pid() const { return FPid; }
    // The program path the child was started with (its argv[0]).
    QString programPath() const { return FProgramPath; }

    // Every line the companion recorded as received, in order.
    QStringList receivedLines() const;
    // The argument vector it recorded, the program path first.
    QStringList recordedArguments() const;
    QString log() const;

    // Polls the records until `done` holds for the received lines or the time is up.
    bool waitForReceived(const std::function<bool(const QStringList&)>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool waitForReceivedLine(const QString& line, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool waitForLog(const QString& part, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits for the child to end by itself; its exit code, or nothing when it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    QString recordPath(const QString& suffix) const;

    std::unique_ptr<LineChildProcess> FProcess;
    QString FWord;
    QString FRecordsFolder;
    QString FProgramPath;
    qint64 FPid = 0;
};
