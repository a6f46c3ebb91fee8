#include "platform/data_roots.h"
#include "platform/local_service_supervisor.h"
#include "platform/service_manager.h"
#include "platform/systemd_service_manager.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>

namespace {

// systemd's own test of whether it runs the machine (sd_booted).
bool SystemdRunsMachine() { return QFileInfo(QStringLiteral("/run/systemd/system")).isDir(); }

std::atomic<IServiceManager*> replaced{nullptr};

}  // namespace

std::unique_ptr<IServiceManager> IServiceManager::create() {
    if (SystemdRunsMachine() && DataRoots::dataRoot().isEmpty())
        return CreateSystemdServiceManager({});
    return CreateLocalServiceSupervisor(QDir(DataRoots::machineDataFolder()).filePath(QStringLiteral("services")));
}

namespace ServiceManager {

IServiceManager& current() {
    if (IServiceManager* manager = replaced.load())
        return *manager;
    static const std::unique_ptr<IServiceManager> chosen = IServiceManager::create();
    return *chosen;
}

void setCurrent(IServiceManager* manager) { replaced.store(manager); }

}  // namespace ServiceManager
