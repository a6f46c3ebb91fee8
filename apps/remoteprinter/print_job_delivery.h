#pragma once
// The printer program's side of the main program's pipe: it finds the main programs this machine
// recorded ("ini_pid.ini", a process id per session), connects to the first that answers,
// registers as the printer program (ZRPRINT) and reports one document: SPOOLERSTART, PRINT with
// its path, SPOOLEREND, each waited for until the main program answers RECIVED.
// Runs on the calling thread; no Qt event loop is needed.

#include <QList>
#include <QString>
#include <chrono>

// The process ids the file records, in its order; whatever is not a positive number is skipped.
QList<qint64> RecordedMainPrograms(const QString& pidIniPath);

struct PrintDeliveryTimes {
    std::chrono::milliseconds connectWait{5000};  // per main program, while its pipe is busy
    std::chrono::milliseconds receiptWait{30000};  // per command, for its RECIVED
};

struct PrintDelivery {
    bool delivered = false;  // every command was answered
    QString problem{};       // why not, for the log
};

PrintDelivery DeliverPrintJob(const QList<qint64>& MainPids, const QString& DocumentPath, PrintDeliveryTimes Times = {});
