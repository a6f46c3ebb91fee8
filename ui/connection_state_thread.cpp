#include "ui/connection_state_thread.h"

#include "companions/console/rebranding_partner.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;
constexpr auto kPass = 100ms;

void DebugLog(const QString& text) { GF_WriteLog(text, false); }

}  // namespace

TTHUdateLabelConnectionState::TTHUdateLabelConnectionState(MainFormHandle<IStatusRole> PrimaryForm,
                                                           QString ApplicationExeName, ReadyTest Ready,
                                                           ConsoleAgentParts ConsoleAgent)
    : _PrimaryForm(std::move(PrimaryForm)),
      _ApplicationExeName(std::move(ApplicationExeName)),
      FReady(std::move(Ready)),
      FConsoleAgent(std::move(ConsoleAgent)) {
    FThread.Launch([this](std::stop_token) { Execute(); });
}

TTHUdateLabelConnectionState::~TTHUdateLabelConnectionState() {
    Stop();
    FThread.StopAndWait();
}

void TTHUdateLabelConnectionState::Stop() {
    {
        std::lock_guard guard(FPauseLock);
        _Stop = true;
    }
    FStopped.notify_all();
}

bool TTHUdateLabelConnectionState::Ready() const { return FReady ? FReady() : GV_UserInfoSet.load(); }

void TTHUdateLabelConnectionState::Execute() {
    while (!_Stop) {
        try {
            if (Ready()) {
                if (_PrimaryForm.get(false, [](IStatusRole& form) { return form.GetUpdateStatus(); }))
                    UpdateState();
                else if (_PrimaryForm.get(false, [](IStatusRole& form) { return form.GetUpdateLabelStatus(); }))
                    RefreshStatusLabel();
            }
        } catch (...) {
            GF_WriteLog(QStringLiteral("[TTHUdateLabelConnectionState] EX ") + CurrentExceptionText(), true);
        }
        Pause();
    }
    _DBConn.Close();
}

// Paces the passes in real time (the window's refresh, not a long wait a test would move on);
// a stop ends the pause at once.
void TTHUdateLabelConnectionState::Pause() {
    std::unique_lock lock(FPauseLock);
    FStopped.wait_for(lock, kPass, [this] { return _Stop.load(); });
}

void TTHUdateLabelConnectionState::UpdateState() {
    const CT_TClientState state = _PrimaryForm.get(CT_TClientState::Disconnected,
                                                   [](IStatusRole& form) { return form.GetClientStatus(); });
    _PrimaryForm.with([state](IStatusRole& form) { form.SetFormStatus(state, false); });
    // Asked again: the link may have moved on while the window showed the state.
    if (_PrimaryForm.get(CT_TClientState::Disconnected, [](IStatusRole& form) { return form.GetClientStatus(); }) !=
        CT_TClientState::Connected)
        return;
    const QString separator = QStringLiteral("[================================]");
    DebugLog(QStringLiteral("[TTHUdateLabelConnectionState.UpdateState]: Status changed: Connected"));
    DebugLog(separator);
    DebugLog(QStringLiteral("[Zandrex Remote 4] - Host : ") + GV_WebSocketHost.get());
    DebugLog(QStringLiteral("[Zandrex Remote 4] - Port : ") + QString::number(GV_WebSocketPort.load()));
    DebugLog(separator);
    GF_AddRebrandingPartnerOnce([this](const QString& account, const QString& identifier, const QString& password) {
        return _PrimaryForm.get(false, [&](IStatusRole& form) {
            return form.AddHostToAddressBookFromRebranding(account, identifier, password);
        });
    });
    GF_ConsoleAgentHandOff(_DBConn.Open(), _ApplicationExeName, FConsoleAgent);
    _PrimaryForm.with([](IStatusRole& form) { form.CheckAndGetAutomaticConnect(); });
}

void TTHUdateLabelConnectionState::RefreshStatusLabel() {
    const CT_TClientState state = _PrimaryForm.get(CT_TClientState::Disconnected,
                                                   [](IStatusRole& form) { return form.GetClientStatus(); });
    _PrimaryForm.with([state](IStatusRole& form) { form.SetFormStatus(state, true); });
}
