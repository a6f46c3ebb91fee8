// The remote printer's printer program: started by the printer's backend for each job with the
// path of the job's document, it reports the document to the main program of this machine over its
// pipe (SPOOLERSTART, PRINT, SPOOLEREND) and ends. Exit code 0 once the main program answered
// every command; 1 for a wrong call; 2 when no main program took the document. What went wrong
// goes to standard error, which the spooler keeps in its log (its level word first).

#include "apps/remoteprinter/print_job_delivery.h"
#include "platform/data_roots.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || arguments[0].isEmpty()) {
        std::fputs("usage: VARivozov <document>\n", stderr);
        return 1;
    }
    const QList<qint64> mainPrograms = RecordedMainPrograms(DataRoots::machineDataFolder() + QStringLiteral("/ini_pid.ini"));
    const PrintDelivery delivery = DeliverPrintJob(mainPrograms, arguments[0]);
    if (!delivery.delivered) {
        std::fprintf(stderr, "ERROR: VARivozov: %s\n", delivery.problem.toLocal8Bit().constData());
        return 2;
    }
    return 0;
}
