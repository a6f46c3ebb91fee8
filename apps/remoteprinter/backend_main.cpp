// The remote printer's backend, which the spooler runs for each job of the remote printer's
// queue (as root: its mode is 0700). It keeps the job's document in the job folder and hands it
// to the printer program, which reports it to the main program (a main program of an ordinary
// user gets a copy of that user's own, and the job folder's goes); the main program sends it to a
// controller and deletes it. A job no main program took is cancelled, so the queue goes on.
// Messages for the spooler's log go to standard error with its level words.

#include "apps/remoteprinter/backend_arguments.h"
#include "apps/remoteprinter/job_document.h"
#include "foundation/remote_printer_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

// The spooler's backend exit codes.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;
constexpr int kBackendCancel = 5;

constexpr int kPrinterProgramWaitMs = 120000;
constexpr qint64 kStaleAfterSeconds = 24 * 3600;

void tell(const char* level, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", level, text.toLocal8Bit().constData());
}

int printJob(const BackendCall& call) {
    const QString folder = RemotePrinterJobFolder();
    RemoveStaleJobDocuments(folder, QDateTime::currentDateTime().addSecs(-kStaleAfterSeconds));
    QFile source;
    const bool opened = call.documentFile.isEmpty() ? source.open(stdin, QIODevice::ReadOnly)
                                                    : (source.setFileName(call.documentFile), source.open(QIODevice::ReadOnly));
    if (!opened) {
        tell("ERROR", QStringLiteral("cannot read the document: ") + source.errorString());
        return kBackendFailed;
    }
    const StoredJobDocument document = StoreJobDocument(source, folder, call.jobId);
    if (document.path.isEmpty()) {
        if (!document.problem.isEmpty()) {
            tell("ERROR", document.problem);
            return kBackendFailed;
        }
        tell("INFO", QStringLiteral("the document is empty; nothing to send"));
        return kBackendOk;
    }
    QProcess printer;
    printer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    printer.start(RemotePrinterProgramPath(), {document.path});
    const bool finished = printer.waitForFinished(kPrinterProgramWaitMs);
    if (finished && printer.exitStatus() == QProcess::NormalExit && printer.exitCode() == 0) {
        tell("INFO", QStringLiteral("the document went to the remote printing"));
        return kBackendOk;
    }
    if (!finished)
        printer.kill();
    // Nobody took it: it must not wait in the folder for a day.
    QFile::remove(document.path);
    tell("ERROR", QStringLiteral("the printer program did not report the document: ") +
                      (printer.error() == QProcess::UnknownError ? QStringLiteral("exit code %1").arg(printer.exitCode())
                                                                 : printer.errorString()));
    return kBackendCancel;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const BackendCall call = ReadBackendArguments(QCoreApplication::arguments().mid(1));
    switch (call.request) {
    case BackendRequest::ListDevices:
        std::printf("direct %s \"Unknown\" \"%s\"\n", kRemotePrinterBackendName, kRemotePrinterDescription);
        return kBackendOk;
    case BackendRequest::PrintJob:
        return printJob(call);
    case BackendRequest::Invalid:
        break;
    }
    tell("ERROR", call.problem);
    std::fprintf(stderr, "usage: %s job-id user title copies options [file]\n", kRemotePrinterBackendName);
    return kBackendFailed;
}
