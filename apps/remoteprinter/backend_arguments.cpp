#include "apps/remoteprinter/backend_arguments.h"

namespace {

constexpr qsizetype kMaxJobIdDigits = 10;

bool IsJobNumber(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxJobIdDigits)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

BackendCall Invalid(const QString& problem) { return {.request = BackendRequest::Invalid, .problem = problem}; }

}  // namespace

BackendCall ReadBackendArguments(const QStringList& arguments) {
    if (arguments.isEmpty())
        return {.request = BackendRequest::ListDevices};
    if (arguments.size() != 5 && arguments.size() != 6)
        return Invalid(QStringLiteral("expected job-id user title copies options [file]"));
    if (!IsJobNumber(arguments[0]))
        return Invalid(QStringLiteral("the job id is not a number"));
    BackendCall call{.request = BackendRequest::PrintJob, .jobId = arguments[0], .title = arguments[2]};
    if (arguments.size() == 6) {
        if (arguments[5].isEmpty() || arguments[5].contains(QChar(0)))
            return Invalid(QStringLiteral("the document's file name is empty"));
        call.documentFile = arguments[5];
    }
    return call;
}
