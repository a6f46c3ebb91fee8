#pragma once
// The start-up's question about other running copies of the program (closeOtherIstancesBeforeStart):
// with none nothing happens; otherwise the user chooses between ending this start (No, or the
// question's own 20-s time-out) and ending the others: through the service when it is installed
// (this start ends too, the service starts the program again in this session), else with
// "TERMINATE" on each one's pipe, then a 3-s pause for them to go.
//
// Threads: main thread (the question is a modal dialog).

#include "companions/console/instance_pipes.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

enum class OtherInstancesOutcome { GoOn, EndProcess };

struct OtherInstancesParts {
    static constexpr int kQuestionTimeoutMs = 20000;
    static constexpr std::chrono::milliseconds kWaitAfterTerminate{3000};

    // The process ids of the other copies; empty: PF_CheckAltreIstanzeExeByOriginalFileName.
    std::function<QStringList()> otherInstances{};
    // True for Yes; empty: MU_AskConfirm on top of other windows, closing itself as No.
    std::function<bool(const QString& programName)> askToClose{};
    // The service's "STARTINSESSION" sent for the first other copy; true when it could be sent.
    // Empty: SendStartInSessionThroughService while the program's service is installed.
    std::function<bool(const QString& killPid)> startInSessionThroughService{};
    // "TERMINATE" on the pipe of one copy; true when sent. Empty: the instance pipe of the program.
    std::function<bool(const QString& processId)> sendTerminate{};
    // The pause after the terminations; empty: Clock::sleepFor in short steps.
    std::function<void(std::chrono::milliseconds)> wait{};
};

OtherInstancesOutcome closeOtherIstancesBeforeStart(const OtherInstancesParts& Parts = {});
