#include "ui/other_instances.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/rebranding_values.h"
#include "foundation/service_utils.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "ui/message_functions.h"
#include "ui/service/service_pipe_client.h"

#include <QCoreApplication>

namespace {

constexpr int kAnswerYes = 1;

void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TPrimaryForm.closeOtherIstancesBeforeStart]") + text, false); }

QStringList RunningCopies() {
    QStringList processIds, sessionIds;
    PF_CheckAltreIstanzeExeByOriginalFileName(uint32_t(QCoreApplication::applicationPid()), processIds, sessionIds);
    return processIds;
}

bool AskTheUser(const QString& programName) {
    return MU_AskConfirm(QStringLiteral("Confirm"),
                         QStringLiteral("There are other instances of @1 running. Starting the program the other "
                                        "instances will be terminated. Proceed?"),
                         {programName}, OtherInstancesParts::kQuestionTimeoutMs, true) == kAnswerYes;
}

void SleepInSteps(std::chrono::milliseconds total) {
    const auto deadline = Clock::now() + total;
    while (Clock::now() < deadline)
        Clock::sleepFor(std::chrono::milliseconds(50));
}

OtherInstancesOutcome EndOthers(const OtherInstancesParts& parts, const QStringList& others) {
    auto throughService = parts.startInSessionThroughService;
    if (!throughService && SU_ZandrexServiceExists())
        throughService = SendStartInSessionThroughService;
    if (throughService) {
        if (!throughService(others.front()))
            Log(QStringLiteral(" not connected to pipe "));
        return OtherInstancesOutcome::EndProcess;
    }
    const auto send = parts.sendTerminate ? parts.sendTerminate : GF_SendCloseToApp;
    for (const QString& processId : others)
        Log(send(processId) ? QStringLiteral(" - Terminate Command Send to Pipe ")
                            : QStringLiteral(" - Terminate Command Error Send to Pipe "));
    (parts.wait ? parts.wait : SleepInSteps)(OtherInstancesParts::kWaitAfterTerminate);
    return OtherInstancesOutcome::GoOn;
}

}  // namespace

OtherInstancesOutcome closeOtherIstancesBeforeStart(const OtherInstancesParts& Parts) {
    try {
        const QStringList others = Parts.otherInstances ? Parts.otherInstances() : RunningCopies();
        if (others.isEmpty())
            return OtherInstancesOutcome::GoOn;
        const bool yes = (Parts.askToClose ? Parts.askToClose : AskTheUser)(GF_GetProgramName());
        if (!yes)
            return OtherInstancesOutcome::EndProcess;
        return EndOthers(Parts, others);
    } catch (...) {
        Log(QStringLiteral(" -  Error: ") + CurrentExceptionText() + QStringLiteral(" - "));
    }
    return OtherInstancesOutcome::GoOn;
}
