#include "watchthreads/history_online_state_thread.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/rest_functions.h"
#include "server/web_api_bases.h"
#include "watchthreads/stoppable_wait.h"

TTHUpdateHistoryHostsConnectionState::TTHUpdateHistoryHostsConnectionState(HistoryOnlineStateParts parts)
    : FParts(std::move(parts)) {}

TTHUpdateHistoryHostsConnectionState::~TTHUpdateHistoryHostsConnectionState() {
    _stop = true;
    FThread.request_stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHUpdateHistoryHostsConnectionState::SetPShl(const QString& hostIds) {
    std::lock_guard lock(FPShlLock);
    _pshl = hostIds;
}

QString TTHUpdateHistoryHostsConnectionState::PShl() const {
    std::lock_guard lock(FPShlLock);
    return _pshl;
}

void TTHUpdateHistoryHostsConnectionState::Start() {
    if (!FThread.joinable())
        FThread = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

void TTHUpdateHistoryHostsConnectionState::Execute(const std::stop_token& stop) {
    const auto stopped = [this, &stop] { return _stop.load() || stop.stop_requested(); };
    while (!stop.stop_requested()) {
        const QString hostIds = PShl();
        if (FParts.refresh && FParts.refresh->asked() && !hostIds.isEmpty())
            Poll(hostIds);
        WaitUnlessStopped(kPeriod, stopped);
        if (_stop.load())
            break;
    }
    _stop = true;
}

// A failed poll leaves the cards as they are and the window's request set: the next pass tries again.
void TTHUpdateHistoryHostsConnectionState::Poll(const QString& hostIds) {
    try {
        FParts.window.with([](IAddressBookRole& window) { window.ResetIDList(); });
        const CT_TOperatorInfo signedIn = GV_OperatorInfo.get();
        if (!signedIn.sOperatorRole.isEmpty()) {
            TRestFunctions2_0 rest;
            rest.SetHostURL(WebApiAccountBase());
            rest.setToken(signedIn.sToken);
            const uint64_t answering = FParts.refresh->asksSoFar();
            QStringList states = rest.HostInHistoryStatus(hostIds);
            if (!states.isEmpty())
                FParts.refresh->fetched(answering);
            FParts.window.with([&states](IAddressBookRole& window) {
                window.SetIdList(std::move(states));
                window.PopulateChrono();
            });
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TTHUpdateHistoryHostsConnectionState.Execute] EX ") + QString::fromUtf8(error.what()),
                    false);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHUpdateHistoryHostsConnectionState.Execute] EX unknown error"), false);
    }
    ++FPolls;
}
