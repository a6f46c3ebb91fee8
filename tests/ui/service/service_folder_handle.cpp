#include "tests/ui/service/service_folder_handle.h"

#include "foundation/service_utils.h"
#include "tests/support/service_test_folder.h"

#include <csignal>

struct ServiceFolderHandle::Impl {
    ServiceTestFolder folder;
};

ServiceFolderHandle::ServiceFolderHandle() : d(std::make_unique<Impl>()) {}

ServiceFolderHandle::~ServiceFolderHandle() {
    ServiceManager::current().stop(QLatin1String(kZandrexServiceName));
    const auto record = d->folder.record(QLatin1String(kZandrexServiceName));
    if (!record || record->processId == 0)
        return;
    const std::optional<ProcessEntry> process = ReadProcess(record->processId);
    if (!process)
        return;
    if (!process->zombie && process->fullPath.startsWith(d->folder.root()))
        ::kill(pid_t(record->processId), SIGKILL);
    ::waitpid(pid_t(record->processId), nullptr, 0);
}

QString ServiceFolderHandle::root() const { return d->folder.root(); }

bool ServiceFolderHandle::zandrexServiceRuns() const {
    return SU_ServiceIsRunning(QString(), QLatin1String(kZandrexServiceName));
}
