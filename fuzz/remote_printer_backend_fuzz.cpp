// The remote printer backend's arguments, as the spooler (and, through the title and options,
// whoever printed) gives them: the input cut at zero bytes into arguments. A job that is read
// must carry a job id of digits only, the one part that goes into a file name.

#include "apps/remoteprinter/backend_arguments.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    QStringList arguments;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.isEmpty())
        for (const QByteArray& piece : bytes.split('\0'))
            arguments << QString::fromUtf8(piece);
    const BackendCall call = ReadBackendArguments(arguments);
    if (call.request == BackendRequest::PrintJob) {
        if (call.jobId.isEmpty() || call.jobId.size() > 10)
            std::abort();
        for (const QChar c : call.jobId)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                std::abort();
    }
    if ((call.request == BackendRequest::Invalid) == call.problem.isEmpty())
        std::abort();
    return 0;
}
