// The updater the update package carries: started with administrator rights by the program it
// replaces, from the folder the package was unpacked into. Arguments, as both update roads give
// them: the program's folder (with its trailing separator), its file name, "3 1 show", whether
// the service started it, the service's name and executable, then the rebranding value (or "0")
// and the language, which this updater does not need. It waits for the program to end (and ends
// it after a while: the main window's road leaves it running), replaces the program's files with
// the package's, puts the old ones back when a step fails, and starts the program again, as the
// user and in the session the replaced program had.

#include "apps/zandrex_updater/program_replacement.h"
#include "apps/zandrex_updater/program_session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kWaitForExit = std::chrono::seconds(30);
constexpr auto kWaitAfterTerm = std::chrono::seconds(10);
constexpr int kUnwatchedLookMs = 100;
const QString kLogName = QStringLiteral("updater.log");

QString logPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(kLogName); }

void log(const QString& text) {
    QFile file(logPath());
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
}

// The processes that run the program's file (its own installation, not a copy elsewhere).
QList<pid_t> processesOf(const QString& program) {
    QList<pid_t> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid == ::getpid())
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (!exe.isEmpty() && exe == wanted)
            found << pid;
    }
    return found;
}

// Waits until every process running the program has ended, at most `limit`: each is waited on
// through a process descriptor, which turns readable as it ends. One that cannot be opened
// (an old kernel) is looked at again every tenth of a second instead.
bool waitUntilGone(const QString& program, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const QList<pid_t> running = processesOf(program);
        if (running.isEmpty())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            return false;
        std::vector<pollfd> ends;
        bool unwatched = false;
        for (const pid_t pid : running) {
            const int descriptor = int(::syscall(SYS_pidfd_open, pid, 0));
            if (descriptor >= 0)
                ends.push_back({descriptor, POLLIN, 0});
            else if (errno != ESRCH)
                unwatched = true;
        }
        // Every process the list named: the wait ends as the first of them does, and the list is read again.
        const int timeout = unwatched ? std::min<int>(kUnwatchedLookMs, int(left.count())) : int(left.count());
        if (!ends.empty() || unwatched)
            ::poll(ends.data(), nfds_t(ends.size()), timeout);
        for (const pollfd& end : ends)
            ::close(end.fd);
    }
}

// The program ends on its own on the console's road; the main window's road leaves it running
// for the updater to end.
void endProgram(const QString& program) {
    if (waitUntilGone(program, kWaitForExit))
        return;
    for (const pid_t pid : processesOf(program)) {
        log(QStringLiteral("ending the program, process %1").arg(pid));
        ::kill(pid, SIGTERM);
    }
    if (!waitUntilGone(program, kWaitAfterTerm))
        log(QStringLiteral("the program is still running; its files are replaced all the same"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        log(QStringLiteral("no program named: ") + arguments.join(QLatin1Char(' ')));
        return 2;
    }
    const QString programFolder = QDir(arguments.at(1)).absolutePath();
    const QString program = QDir(programFolder).filePath(arguments.at(2));
    if (arguments.at(2).contains(QLatin1Char('/')) || !QFileInfo(program).isFile()) {
        log(QStringLiteral("not a program: ") + program);
        return 2;
    }
    log(QStringLiteral("updating ") + program);
    // Taken while the program still runs: the new one starts as its user, in its session.
    std::optional<ProgramSession> session;
    if (const QList<pid_t> running = processesOf(program); !running.isEmpty())
        session = SessionOfProcess(running.first());
    if (!session)
        log(QStringLiteral("the program was not running; it starts again as this updater's user"));
    endProgram(program);

    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const ReplacementOutcome outcome =
        ReplaceProgramFiles({.packageFolder = QCoreApplication::applicationDirPath(),
                             .programFolder = programFolder,
                             .ownNames = {self, kLogName}});
    if (outcome.replaced)
        log(QStringLiteral("replaced: ") + outcome.installed.join(QStringLiteral(", ")));
    else
        log(QStringLiteral("update failed: %1; the old files are %2")
                .arg(outcome.error, outcome.restored ? QStringLiteral("back") : QStringLiteral("NOT all back")));

    qint64 pid = 0;
    if (!StartProgramIn(program, programFolder, session, pid)) {
        log(QStringLiteral("the program did not start again"));
        return 1;
    }
    log(QStringLiteral("the program started again, process %1").arg(pid));
    return outcome.replaced ? 0 : 1;
}
