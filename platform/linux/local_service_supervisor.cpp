#include "platform/local_service_supervisor.h"

#include "platform/clock.h"
#include "platform/data_roots.h"
#include "platform/interprocess_path_lock.h"
#include "platform/last_error.h"
#include "platform/platform_log.h"
#include "platform/process_list.h"
#include "platform/process_spawner.h"
#include "platform/service_record.h"
#include "platform/user_account.h"
#include "platform/windows_command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kLockWait{10};

// The process's start time in clock ticks after boot (field 22 of its stat line); none when the
// process is gone. The command name may hold blanks and parentheses: fields count from the last ')'.
std::optional<uint64_t> ProcessStartTicks(uint32_t processId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int kStartTimeAfterName = 22 - 3;  // fields 1 and 2 are the id and the name
    if (fields.size() <= kStartTimeAfterName)
        return std::nullopt;
    bool ok = false;
    const uint64_t ticks = fields[kStartTimeAfterName].toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

int64_t SteadyNanoseconds(IClock::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// The recorded process still runs the recorded program: same id, same start time (an id used
// again by another process does not count), same executable.
bool RunsRecordedProcess(const ServiceRecord& record) {
    if (record.processId == 0)
        return false;
    const std::optional<ProcessEntry> process = ReadProcess(record.processId);
    if (!process || process->zombie)
        return false;
    return ProcessStartTicks(record.processId) == record.processStartTicks && process->fullPath == record.program;
}

// The environment of a service: its account's own, as a fresh login would have it, never the
// caller's.
QStringList ServiceEnvironment(const UserAccount& account, bool systemAccount) {
    QStringList environment{
        QStringLiteral("PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"),
        QStringLiteral("HOME=") + account.home,
        QStringLiteral("USER=") + account.name,
        QStringLiteral("LOGNAME=") + account.name,
        QStringLiteral("SHELL=") + account.shell,
        QStringLiteral("LANG=C.UTF-8"),
    };
    if (systemAccount)
        environment << QStringLiteral("ZANDREX_AS_SYSTEM=1");
    const QString dataRoot = DataRoots::dataRoot();
    if (!dataRoot.isEmpty())
        environment << QStringLiteral("ZANDREX_DATA_ROOT=") + dataRoot;
    return environment;
}

class LocalServiceSupervisor final : public IServiceManager {
public:
    explicit LocalServiceSupervisor(QString recordFolder) : FFolder(std::move(recordFolder)) {}

    uint32_t install(const ServiceConfig& config) override {
        if (const uint32_t refused = ServiceManager::installRefusal(config))
            return refused;
        if (!QDir().mkpath(FFolder))
            return ServiceError::AccessDenied;
        QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
        const std::unique_ptr<InterprocessPathLock> lock = lockRecords();
        if (!lock)
            return ServiceError::RequestTimeout;
        if (const std::optional<ServiceRecord> existing = read(config.name)) {
            if (!existing->deletePending)
                return ServiceError::AlreadyExists;
            if (RunsRecordedProcess(*existing))
                return ServiceError::MarkedForDelete;
        }
        ServiceRecord record;
        record.config = config;
        return write(record);
    }

    uint32_t remove(const QString& name) override {
        return changeRecord(name, [&](ServiceRecord& record) -> uint32_t {
            if (record.deletePending)
                return ServiceError::MarkedForDelete;
            if (!RunsRecordedProcess(record))
                return erase(name);
            record.deletePending = true;
            return write(record);
        });
    }

    ServiceStatus status(const QString& name) const override {
        if (!ServiceManager::isValidName(name))
            return {ServiceState::Unknown, ServiceError::InvalidName};
        const std::optional<ServiceRecord> record = read(name);
        if (!record)
            return {ServiceState::Unknown, ServiceError::DoesNotExist};
        if (!RunsRecordedProcess(*record)) {
            if (record->deletePending)
                return {ServiceState::Unknown, ServiceError::DoesNotExist};
            return {ServiceState::Stopped, ServiceError::None};
        }
        if (record->stopRequested)
            return {ServiceState::StopPending, ServiceError::None};
        const auto lived = std::chrono::nanoseconds(SteadyNanoseconds(Clock::now()) - record->startedAtNanoseconds);
        return {lived < kServiceStartSettle ? ServiceState::StartPending : ServiceState::Running, ServiceError::None};
    }

    uint32_t configuration(const QString& name, ServiceConfig& config) const override {
        if (!ServiceManager::isValidName(name))
            return ServiceError::InvalidName;
        const std::optional<ServiceRecord> record = read(name);
        if (!record || (record->deletePending && !RunsRecordedProcess(*record)))
            return ServiceError::DoesNotExist;
        config = record->config;
        return ServiceError::None;
    }

    uint32_t start(const QString& name) override {
        return changeRecord(name, [&](ServiceRecord& record) -> uint32_t {
            if (record.deletePending)
                return ServiceError::MarkedForDelete;
            if (RunsRecordedProcess(record))
                return ServiceError::AlreadyRunning;
            return spawn(record);
        });
    }

    uint32_t stop(const QString& name) override {
        return changeRecord(name, [&](ServiceRecord& record) -> uint32_t {
            if (!RunsRecordedProcess(record))
                return ServiceError::NotActive;
            if (::kill(pid_t(record.processId), SIGTERM) != 0)
                return LastError::fromErrno(errno);
            record.stopRequested = true;
            return write(record);
        });
    }

private:
    // A control request on an existing record: the caller's right and the name checked, the
    // records locked, the record read, then `change` decides under the lock.
    uint32_t changeRecord(const QString& name, const std::function<uint32_t(ServiceRecord&)>& change) {
        if (const uint32_t refused = ServiceManager::controlRefusal(name))
            return refused;
        const std::unique_ptr<InterprocessPathLock> lock = lockRecords();
        if (!lock)
            return QFileInfo(FFolder).isDir() ? ServiceError::RequestTimeout : ServiceError::DoesNotExist;
        std::optional<ServiceRecord> record = readExisting(name);
        if (!record)
            return ServiceError::DoesNotExist;
        return change(*record);
    }

    // Held around every change of a record; none when it could not be taken in time (or there is
    // no records folder yet).
    std::unique_ptr<InterprocessPathLock> lockRecords() const {
        auto lock = std::make_unique<InterprocessPathLock>(FFolder, InterprocessPathLock::Mode::Exclusive, kLockWait);
        return lock->isLocked() ? std::move(lock) : nullptr;
    }

    QString pathOf(const QString& name) const { return FFolder + u'/' + name + QStringLiteral(".service"); }

    // The record, or none when it is missing or no record of ours: a link, a file another user
    // owns or may write, a file too large, bytes that do not parse, another service's name.
    std::optional<ServiceRecord> read(const QString& name) const {
        const QByteArray path = QFile::encodeName(pathOf(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return std::nullopt;
        QFile file;
        struct stat facts {};
        const bool trusted = ::fstat(descriptor, &facts) == 0 && S_ISREG(facts.st_mode) &&
                             (facts.st_uid == 0 || facts.st_uid == ::geteuid()) && (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                             facts.st_size <= kServiceRecordMaxBytes;
        std::optional<ServiceRecord> record;
        if (trusted && file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            record = ParseServiceRecord(file.read(kServiceRecordMaxBytes + 1));
        else
            ::close(descriptor);
        if (!record || record->config.name != name) {
            PlatformLog::write(QStringLiteral("[LocalServiceSupervisor.read] not a service record: ") + pathOf(name), false);
            return std::nullopt;
        }
        return record;
    }

    // Under the lock: the record, with a deletion-pending service whose process has ended
    // removed now (it no longer exists).
    std::optional<ServiceRecord> readExisting(const QString& name) {
        std::optional<ServiceRecord> record = read(name);
        if (record && record->deletePending && !RunsRecordedProcess(*record)) {
            erase(name);
            return std::nullopt;
        }
        return record;
    }

    uint32_t write(const ServiceRecord& record) {
        QSaveFile file(pathOf(record.config.name));
        if (!file.open(QIODevice::WriteOnly))
            return ServiceError::AccessDenied;
        file.write(WriteServiceRecord(record));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return file.commit() ? ServiceError::None : ServiceError::AccessDenied;
    }

    uint32_t erase(const QString& name) {
        return QFile::remove(pathOf(name)) ? ServiceError::None : ServiceError::AccessDenied;
    }

    uint32_t spawn(ServiceRecord& record) {
        const QStringList commandLine = SplitWindowsCommandLine(record.config.binaryPath);
        const QString program = commandLine.isEmpty() ? QString() : QFileInfo(commandLine.first()).canonicalFilePath();
        if (program.isEmpty())
            return LastError::FileNotFound;
        const bool systemAccount = record.config.account.isEmpty();
        const std::optional<UserAccount> account =
            systemAccount ? FindUserAccount(uint32_t(0)) : FindUserAccount(record.config.account);
        if (!account)
            return ServiceError::LogonFailed;
        ProcessSpawner* spawner = ProcessSpawner::instance();
        if (!spawner)
            return ServiceError::ProcessAborted;
        ChildStart start{
            .program = program,
            .arguments = commandLine.mid(1),
            .environment = ServiceEnvironment(*account, systemAccount),
            .workingFolder = QStringLiteral("/"),
            .newSession = true,
            .dieWithProgram = false,
            .nullStandardStreams = true,
            .identity = ChildIdentity{account->userId, account->groupId, account->groups},
        };
        const ChildStarted started = spawner->start(start);
        if (started.processId == 0)
            return started.error;
        record.processId = started.processId;
        record.processStartTicks = ProcessStartTicks(started.processId).value_or(0);
        record.program = program;
        record.startedAtNanoseconds = SteadyNanoseconds(Clock::now());
        record.stopRequested = false;
        const uint32_t written = write(record);
        if (written != ServiceError::None) {
            // A service nobody could stop or find again is worse than one that did not start.
            ::kill(pid_t(started.processId), SIGKILL);
            PlatformLog::write(QStringLiteral("[LocalServiceSupervisor.spawn] record not written, service ended: ") +
                                   record.config.name, true);
        }
        return written;
    }

    const QString FFolder;
};

}  // namespace

std::unique_ptr<IServiceManager> CreateLocalServiceSupervisor(const QString& recordFolder) {
    return std::make_unique<LocalServiceSupervisor>(recordFolder);
}
