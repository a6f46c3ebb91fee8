// The system-rights companion: started elevated by the program (through the authorisation prompt)
// with the request the program wrote, it ends the old copy when asked and starts the program
// again in the session as the system account. A malformed request starts nothing.

#include "apps/zandrex_remote_system/system_companion_request.h"
#include "apps/zandrex_remote_system/system_companion_runner.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QString whyNot;
    const std::optional<SystemCompanionRequest> request = ParseSystemCompanionRequest(arguments, whyNot);
    if (!request) {
        std::fprintf(stderr, "ZandrexRemoteSystem: malformed request: %s\n", qPrintable(whyNot));
        return kCompanionMalformed;
    }
    QStringList report;
    const int result = RunSystemCompanion(*request, report);
    for (const QString& line : report)
        std::fprintf(stderr, "ZandrexRemoteSystem: %s\n", qPrintable(line));
    return result;
}
