#pragma once
// A data root of its own for a service-manager test: a local supervisor over its records folder,
// installed as the program's service manager while the object lives. When it goes, every process a
// record of it names that runs the tests' service program is killed by its id and collected, even
// when the test failed half-way. The test process becomes a subreaper, so that a service started
// by a second process the test ran (and which ended) is the test's to collect.

#include "platform/data_roots.h"
#include "platform/local_service_supervisor.h"
#include "platform/process_list.h"
#include "platform/service_record.h"
#include "tests/support/test_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

class ServiceTestFolder {
public:
    ServiceTestFolder() {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        // Readable by the plain test account, which queries the records too.
        QFile::setPermissions(FRoot.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup);
        DataRoots::setDataRoot(FRoot.path());
        FSupervisor = CreateLocalServiceSupervisor(recordFolder());
        ServiceManager::setCurrent(FSupervisor.get());
    }
    ~ServiceTestFolder() {
        ServiceManager::setCurrent(nullptr);
        killRecordedServices();
        DataRoots::setDataRoot(QString());
    }
    ServiceTestFolder(const ServiceTestFolder&) = delete;
    ServiceTestFolder& operator=(const ServiceTestFolder&) = delete;

    QString root() const { return FRoot.path(); }
    QString recordFolder() const { return FRoot.filePath(QStringLiteral("machine/services")); }
    QString recordPath(const QString& name) const { return recordFolder() + u'/' + name + QStringLiteral(".service"); }
    IServiceManager& supervisor() { return *FSupervisor; }

    // The record of that service as it is on disk; none when missing or unreadable.
    std::optional<ServiceRecord> record(const QString& name) const {
        QFile file(recordPath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return ParseServiceRecord(file.readAll());
    }

    // A folder every account may write reports into.
    QString reportFolder() const {
        const QString folder = FRoot.filePath(QStringLiteral("reports"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        return folder;
    }

private:
    void killRecordedServices() {
        const QString program = QFileInfo(TestProgram("zr_test_service")).canonicalFilePath();
        const QStringList files = QDir(recordFolder()).entryList({QStringLiteral("*.service")}, QDir::Files);
        for (const QString& file : files) {
            const std::optional<ServiceRecord> found = record(file.chopped(8));
            if (!found || found->processId == 0)
                continue;
            const std::optional<ProcessEntry> process = ReadProcess(found->processId);
            if (!process || (!process->zombie && process->fullPath != program))
                continue;
            if (!process->zombie)
                ::kill(pid_t(found->processId), SIGKILL);
            // Ours to collect when a second process started it; the spawner's otherwise.
            ::waitpid(pid_t(found->processId), nullptr, 0);
        }
    }

    QTemporaryDir FRoot;
    std::unique_ptr<IServiceManager> FSupervisor;
};
