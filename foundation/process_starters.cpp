#include "foundation/process_starters.h"

#include "foundation/program_log.h"
#include "platform/clock.h"
#include "platform/last_error.h"
#include "platform/process_job.h"
#include "platform/windows_command_line.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

// The code given when no job can be made (the spawner cannot run): nothing was started.
constexpr uint32_t kJobUnavailable = LastError::NotEnoughMemory;

// A program of its own session (the "new console"), its arguments as given.
ChildStart ConsoleStart(const QString& program, const QStringList& arguments) {
    ChildStart start;
    start.program = program;
    start.arguments = arguments;
    start.newSession = true;
    return start;
}

uint32_t Report(const ChildStarted& started, uint32_t& processId) {
    processId = started.processId;
    return started.processId != 0 ? 0 : started.error;
}

// The program and arguments of a command line as PF_RunAndWait runs it.
ChildStart CommandStart(const QString& commandLine) {
    static const QString shellPrefix = QStringLiteral("CMD /C ");
    if (commandLine.startsWith(shellPrefix, Qt::CaseInsensitive))
        return ConsoleStart(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine.mid(shellPrefix.size())});
    QStringList arguments = SplitWindowsCommandLine(commandLine);
    QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (!program.isEmpty() && !program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            program = found;
    }
    return ConsoleStart(program, arguments);
}

// Waits for the end of a child in steps of one second of the program's clock (at least one
// step, `seconds` in all), running the event loop between steps.
std::optional<int> WaitInSteps(ProcessSpawner& spawner, uint32_t processId, int seconds) {
    using namespace std::chrono;
    const auto started = Clock::now();
    for (int step = 0;; ++step) {
        if (step > 0 && Clock::now() - started >= std::chrono::seconds(seconds))
            return spawner.exitCode(processId);
        const auto stepEnd = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < stepEnd) {
            if (const std::optional<int> code = spawner.waitForExit(processId, milliseconds(20)))
                return code;
        }
        QCoreApplication::processEvents();
    }
}

}  // namespace

uint32_t EseguiProcessoEx(const QString& ExeName, uint32_t& ProcessId, int ShowState, const QString& Parameters) {
    return PF_RunProcess(ExeName, ProcessId, ShowState, Parameters, true);
}

uint32_t PF_RunProcess(const QString& ExeName, uint32_t& ProcessId, int, const QString& Parameters, bool InJob) {
    ProcessId = 0;
    const ChildStart start = ConsoleStart(ExeName, SplitWindowsArguments(Parameters));
    if (!InJob) {
        ProcessSpawner* spawner = ProcessSpawner::instance();
        return spawner ? Report(spawner->start(start), ProcessId) : kJobUnavailable;
    }
    const std::shared_ptr<ProcessJob> job = ProcessJob::open(QString::fromLatin1(kCompanionJobName));
    if (!job) {
        GF_WriteLog(QStringLiteral("[PF_RunProcess] the job cannot be made; ") + ExeName + QStringLiteral(" not started"), true);
        return kJobUnavailable;
    }
    return Report(job->start(start), ProcessId);
}

int PF_RunAndWait(const QString& CommandLine, int, int Seconds) {
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (spawner == nullptr)
        return int(kJobUnavailable);
    const ChildStarted started = spawner->start(CommandStart(CommandLine));
    if (started.processId == 0)
        return int(started.error);
    std::optional<int> code;
    if (Seconds < 0) {
        while (!code)
            code = spawner->waitForExit(started.processId, std::chrono::hours(1));
    } else {
        code = WaitInSteps(*spawner, started.processId, Seconds);
    }
    return code.value_or(kStillActive);
}
