#include "foundation/update_check.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/message_waits.h"
#include "foundation/program_log.h"
#include "foundation/server_hooks.h"

#include <stdexcept>

namespace {
constexpr int64_t kHalfSecond100ns = 5'000'000;
}

int64_t ProgramVersionOrder(const CT_ProgramVersionInfo& Version) {
    return ((int64_t(Version.Major) * 1000 + Version.Minor) * 1000 + Version.Release) * 1000 + Version.Build;
}

bool GF_IsNewVersionAvailable() {
    return ProgramVersionOrder(GV_ProgramVersion.get()) < ProgramVersionOrder(GV_LatestVersion.get());
}

bool GF_IsDowngradeAvailable() {
    if (GV_BetaChannel)
        return false;
    return ProgramVersionOrder(GV_LatestVersion.get()) < ProgramVersionOrder(GV_ProgramVersion.get());
}

int GF_ControlUpdate() {
    try {
        const std::unique_ptr<IRestThread> worker = ServerHooks::current().CreateRestThread(oGetZandrexLastVersion);
        if (!worker)
            throw std::runtime_error("no web-API worker");
        worker->Start();
        while (!worker->bTerminated())
            GF_WaitWithoutBlockinApp(kHalfSecond100ns);
        GV_LatestVersion = worker->_version_info();
        GV_LatestVersionNumber = worker->_version_number().toInt();
        GV_UpdateLink = worker->_link();
        const int priority = worker->_priority().toInt();
        return GF_IsNewVersionAvailable() ? priority : -1;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_ControlUpdate] error: ") + CurrentExceptionText(), true);
        return -1;
    }
}
