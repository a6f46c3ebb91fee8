// The arguments the system-rights companion is started with, as it reads them while running as
// root: whatever the text, a request read from it names an absolute program, a real process id to
// end (or none), and its parameter list came from between the single quotes.

#include "apps/zandrex_remote_system/system_companion_request.h"

#include <QDir>
#include <QProcess>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString whyNot;
    const std::optional<SystemCompanionRequest> request = ParseSystemCompanionRequest(QProcess::splitCommand(text), whyNot);
    if (!request) {
        if (whyNot.isEmpty())
            std::abort();
        return 0;
    }
    if (!QDir::isAbsolutePath(request->ProgramName) || (request->PidToKill && *request->PidToKill == 0) ||
        !text.contains(QLatin1Char('\'')))
        std::abort();
    return 0;
}
