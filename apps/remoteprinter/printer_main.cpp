// The remote printer's printer program: started by the printer's backend for each job with the
// path of the job's document, it reports the document to the main program of this machine over its
// pipe (SPOOLERSTART, PRINT, SPOOLEREND) and ends. A main program of another user than this
// program's gets a copy of its user's own (document_hand_over.h); with kTakeDocumentSwitch the
// program is that user's side of the hand-over. Exit code 0 once the main program answered every
// command; 1 for a wrong call; 2 when no main program took the document. What went wrong goes to
// standard error, which the spooler keeps in its log (its level word first).

#include "apps/remoteprinter/document_hand_over.h"
#include "apps/remoteprinter/print_job_delivery.h"
#include "platform/data_roots.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace {

int TakeDocument(const QString& name) {
    const HandedDocument taken = TakeHandedDocument(STDIN_FILENO, name);
    if (taken.path.isEmpty()) {
        std::fprintf(stderr, "ERROR: VARivozov: %s\n", taken.problem.toLocal8Bit().constData());
        return 2;
    }
    std::printf("%s\n", taken.path.toLocal8Bit().constData());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String(kTakeDocumentSwitch))
        return TakeDocument(arguments[1]);
    if (arguments.size() != 1 || arguments[0].isEmpty() || arguments[0].startsWith(QLatin1Char('-'))) {
        std::fputs("usage: VARivozov <document>\n", stderr);
        return 1;
    }
    const QString document = arguments[0];
    const QList<qint64> mainPrograms = RecordedMainPrograms(DataRoots::machineDataFolder() + QStringLiteral("/ini_pid.ini"));
    const PrintDelivery delivery =
        DeliverPrintJob(mainPrograms, document, {}, [&document](uint32_t mainProgramUser, QString& problem) {
            if (mainProgramUser == ::geteuid())
                return document;
            const HandedDocument handed = HandDocumentToUser(document, mainProgramUser, QCoreApplication::applicationFilePath());
            problem = handed.problem;
            return handed.path;
        });
    if (!delivery.delivered) {
        // Nobody took it: the user's copy must not wait in its folder (the backend removes its own).
        if (!delivery.reportedPath.isEmpty() && delivery.reportedPath != document)
            RemoveHandedDocument(delivery.reportedPath);
        std::fprintf(stderr, "ERROR: VARivozov: %s\n", delivery.problem.toLocal8Bit().constData());
        return 2;
    }
    return 0;
}
