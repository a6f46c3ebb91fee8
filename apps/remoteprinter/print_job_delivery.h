#pragma once
// The printer program's side of the main program's pipe: it finds the main programs this machine
// recorded ("ini_pid.ini", a process id per session), connects to the first that answers,
// registers as the printer program (ZRPRINT) and reports one document: SPOOLERSTART, PRINT with
// its path, SPOOLEREND, each waited for until the main program answers RECIVED.
// Runs on the calling thread; no Qt event loop is needed. A recorded main program is taken only
// when the pipe of its name is served by that very process, whichever user runs it.

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

// The process ids the file records, in its order; whatever is not a positive number is skipped.
QList<qint64> RecordedMainPrograms(const QString& pidIniPath);

struct PrintDeliveryTimes {
    std::chrono::milliseconds connectWait{5000};  // per main program, while its pipe is busy
    std::chrono::milliseconds receiptWait{30000};  // per command, for its RECIVED
};

struct PrintDelivery {
    bool delivered = false;  // every command was answered
    QString problem{};       // why not, for the log
    QString reportedPath{};  // what PRINT names or was to name, once a main program took the connection
};

// Called once a main program took the connection, before anything is sent, with the user id it
// runs as: the path PRINT is to name (the document, or a copy that user may read), or empty with
// the reason in `problem`, and then nothing is sent. Without it PRINT names the document.
using DocumentHandOver = std::function<QString(uint32_t mainProgramUserId, QString& problem)>;

PrintDelivery DeliverPrintJob(const QList<qint64>& MainPids, const QString& DocumentPath, PrintDeliveryTimes Times = {},
                              const DocumentHandOver& HandOver = {});
