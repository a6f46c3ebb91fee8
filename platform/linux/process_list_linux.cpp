#include "platform/process_list.h"

#include "platform/last_error.h"
#include "platform/linux/descriptor_wait.h"
#include "platform/session_directory.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

const QString DeletedSuffix = QStringLiteral(" (deleted)");
const QString ExeSuffix = QStringLiteral(".exe");

std::optional<QByteArray> readWholeFile(const QByteArray& path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    QByteArray content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(buffer, got);
    }
    ::close(descriptor);
    return content;
}

std::optional<uint32_t> sessionFromEnvironment(const std::optional<QByteArray>& environment) {
    if (!environment)
        return std::nullopt;
    static const QByteArray prefix = QByteArrayLiteral("DISPLAY=");
    for (const QByteArray& entry : environment->split('\0')) {
        if (entry.startsWith(prefix))
            return sessionIdFromDisplayName(QString::fromLocal8Bit(entry.mid(prefix.size())));
    }
    return 0;
}

QString dataRootFromEnvironment(const std::optional<QByteArray>& environment) {
    static const QByteArray prefix = QByteArrayLiteral("ZANDREX_DATA_ROOT=");
    for (const QByteArray& entry : environment.value_or(QByteArray()).split('\0')) {
        if (entry.startsWith(prefix))
            return QString::fromLocal8Bit(entry.mid(prefix.size()));
    }
    return {};
}

// "pid (comm) state ppid ...": comm may hold blanks and parentheses, so it ends at the last ")".
bool parseStat(const QByteArray& stat, ProcessEntry& entry, QString& comm) {
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    comm = QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return false;
    bool numeric = false;
    entry.parentId = fields[1].toUInt(&numeric);
    entry.zombie = fields[0] == "Z";
    return numeric;
}

QString listedName(const QString& fullPath, const std::optional<QByteArray>& commandLine, const QString& comm) {
    if (!fullPath.isEmpty())
        return QFileInfo(fullPath).fileName();
    const QByteArray first = commandLine ? commandLine->left(commandLine->indexOf('\0')) : QByteArray();
    if (!first.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(first)).fileName();
    return comm;
}

bool sameName(const QString& candidate, const QString& exeName) {
    return !candidate.isEmpty() && (candidate.compare(exeName, Qt::CaseInsensitive) == 0 ||
                                    QFileInfo(candidate).fileName().compare(exeName, Qt::CaseInsensitive) == 0);
}

std::optional<uint32_t> processIdOf(const char* name) {
    if (*name < '1' || *name > '9')
        return std::nullopt;
    bool numeric = false;
    const uint32_t id = QByteArray(name).toUInt(&numeric);
    return numeric ? std::optional<uint32_t>(id) : std::nullopt;
}

}  // namespace

bool ProcessEntry::matchesName(const QString& exeName) const {
    if (exeName.isEmpty())
        return false;
    const auto matches = [this](const QString& wanted) { return sameName(name, wanted) || sameName(fullPath, wanted); };
    if (matches(exeName))
        return true;
    return exeName.endsWith(ExeSuffix, Qt::CaseInsensitive) && exeName.size() > ExeSuffix.size() &&
           matches(exeName.chopped(ExeSuffix.size()));
}

std::optional<ProcessEntry> ReadProcess(uint32_t processId, const QString& procFolder) {
    const QByteArray base = procFolder.toLocal8Bit() + '/' + QByteArray::number(processId) + '/';
    const std::optional<QByteArray> stat = readWholeFile(base + "stat");
    ProcessEntry entry;
    QString comm;
    if (!stat || !parseStat(*stat, entry, comm))
        return std::nullopt;
    entry.processId = processId;
    entry.fullPath = ReadProcessImagePath(processId, procFolder);
    const std::optional<QByteArray> commandLine = readWholeFile(base + "cmdline");
    entry.name = listedName(entry.fullPath, commandLine, comm);
    const std::optional<QByteArray> environment = readWholeFile(base + "environ");
    entry.sessionId = sessionFromEnvironment(environment);
    entry.dataRoot = dataRootFromEnvironment(environment);
    // A process that ended while it was read leaves half its facts behind: leave it out.
    if (::access((base + "stat").constData(), F_OK) != 0)
        return std::nullopt;
    return entry;
}

QList<ProcessEntry> ListProcesses(const QString& procFolder) {
    QList<ProcessEntry> processes;
    DIR* folder = ::opendir(procFolder.toLocal8Bit().constData());
    if (folder == nullptr)
        return processes;
    std::vector<uint32_t> ids;
    while (const dirent* item = ::readdir(folder)) {
        if (const std::optional<uint32_t> id = processIdOf(item->d_name))
            ids.push_back(*id);
    }
    ::closedir(folder);
    std::sort(ids.begin(), ids.end());
    for (const uint32_t id : ids) {
        if (std::optional<ProcessEntry> entry = ReadProcess(id, procFolder))
            processes.append(std::move(*entry));
    }
    return processes;
}

std::optional<ProcessEntry> FindProcess(const QString& exeName, std::optional<uint32_t> sessionId) {
    for (const ProcessEntry& process : ListProcesses()) {
        if ((!sessionId || process.sessionId == sessionId) && process.matchesName(exeName))
            return process;
    }
    return std::nullopt;
}

QString ReadProcessImagePath(uint32_t processId, const QString& procFolder) {
    const QByteArray link = procFolder.toLocal8Bit() + '/' + QByteArray::number(processId) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0) {
        LastError::set(LastError::fromErrno(length < 0 ? errno : ENOENT));
        return {};
    }
    LastError::set(LastError::NoError);
    QString text = QString::fromLocal8Bit(target, length);
    if (text.endsWith(DeletedSuffix))
        text.chop(DeletedSuffix.size());
    return text;
}

namespace {

bool ProcessHasEnded(uint32_t processId) {
    const std::optional<ProcessEntry> process = ReadProcess(processId);
    return !process || process->zombie;
}

}  // namespace

bool WaitForProcessEnd(uint32_t processId, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const int descriptor = int(::syscall(SYS_pidfd_open, pid_t(processId), 0));
    if (descriptor < 0) {
        if (errno == ESRCH)
            return true;
        // No process descriptor on this kernel (before 5.3): nothing else reports the end of a
        // process that is not our child, so it is looked at on a short cadence.
        for (;;) {
            if (ProcessHasEnded(processId))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The descriptor turns readable when the process ends, zombie or reaped.
    const bool ended = WaitForDescriptor(descriptor, POLLIN, limit);
    ::close(descriptor);
    return ended || ProcessHasEnded(processId);
}
