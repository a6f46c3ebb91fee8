#include "watchthreads/control_type_session_thread.h"

#include "foundation/program_log.h"
#include "watchthreads/stoppable_wait.h"

std::unique_ptr<TTHControlTypeSession> TTHControlTypeSession::CreateForProgram(bool multiUser,
                                                                               ControlTypeSessionParts parts) {
    if (!multiUser)
        return nullptr;
    const bool startedRemote = parts.isRemoteSession && parts.isRemoteSession();
    return std::make_unique<TTHControlTypeSession>(std::move(parts), startedRemote);
}

TTHControlTypeSession::TTHControlTypeSession(ControlTypeSessionParts parts, bool Suspended) : FParts(std::move(parts)) {
    if (Suspended)
        FEnded = true;
    else
        FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

TTHControlTypeSession::~TTHControlTypeSession() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHControlTypeSession::Stop() { FThread.request_stop(); }

void TTHControlTypeSession::Execute(const std::stop_token& stop) {
    const auto stopped = [this, &stop] {
        return stop.stop_requested() || (FParts.closingAllTasks && FParts.closingAllTasks());
    };
    try {
        while (!stopped()) {
            if (!WaitUnlessStopped(kPeriod, stopped, &FWaits))
                break;
            if (FParts.isRemoteSession() != _isRDP) {
                GF_WriteLog(QStringLiteral("[TTHControlTypeSession.Execute] session changed :restart Zandrex Remote"),
                            false);
                FParts.restart();
                break;
            }
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TTHControlTypeSession.Execute] EX ") + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHControlTypeSession.Execute] EX unknown error"), true);
    }
    FEnded = true;
}
