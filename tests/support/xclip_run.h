#pragma once
// xclip, a clipboard program nobody here wrote, for the tests that check what another program
// reads from the X selection.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// Runs xclip with the arguments and the input, keeping the event loop running meanwhile (the
// program serves the selection from it); its output, or nothing when it did not end in time.
inline QByteArray RunXclip(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    if (!xclip.waitForStarted(10000))
        return "(xclip did not start)";
    xclip.write(input);
    xclip.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (xclip.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        xclip.waitForFinished(20);
    }
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();  // our own child
        xclip.waitForFinished(5000);
        return "(xclip did not end)";
    }
    return xclip.readAllStandardOutput();
}
