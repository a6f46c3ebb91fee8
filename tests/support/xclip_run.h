#pragma once
// xclip, a clipboard program nobody here wrote, for the tests that check what another program
// reads from the X selection. Started with a plain fork and exec (tests/support/finished_child_process.h),
// never through QProcess: these test processes run threads.

#include "tests/support/finished_child_process.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <chrono>

// Runs xclip with the arguments (a read: "-o"), keeping this thread's event loop running meanwhile
// (the test's process serves the selection from it); its output, or a text saying why there is none.
inline QByteArray RunXclip(const QStringList& arguments) {
    const FinishedChild xclip = RunChildToEnd(
        QStringLiteral("xclip"), arguments,
        {.timeout = std::chrono::seconds(20),
         .whileRunning = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }});
    if (xclip.timedOut)
        return "(xclip did not end)";
    if (xclip.exitCode != 0)
        return "(xclip failed: " + QByteArray::fromStdString(xclip.errors) + ")";
    return QByteArray::fromStdString(xclip.output);
}
