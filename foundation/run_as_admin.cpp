#include "foundation/run_as_admin.h"

#include "foundation/program_log.h"
#include "platform/last_error.h"

#include <QProcess>

uint32_t WF_RunAsAdmin(const QString& File, const QString& Parameters, uint64_t, const QByteArray& StandardInput) {
    const auto broker = IElevationBroker::create();
    return WF_RunAsAdmin(*broker, File, Parameters, StandardInput);
}

uint32_t WF_RunAsAdmin(IElevationBroker& Broker, const QString& File, const QString& Parameters,
                       const QByteArray& StandardInput) {
    GF_WriteLog(QStringLiteral("[WF_RunAsAdmin]: runas - ") + Parameters, false);
    ElevationRequest request;
    request.program = File;
    request.arguments = QProcess::splitCommand(Parameters);
    request.standardInput = StandardInput;
    const ElevationResult result = Broker.launch(request);
    LastError::set(result.errorCode);
    if (result.outcome == ElevationOutcome::Launched)
        return 0;
    GF_WriteLog(QStringLiteral("[WF_RunAsAdmin]: Error ") + LastError::message(result.errorCode), true);
    return result.errorCode;
}
