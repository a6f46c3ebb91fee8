#include "ui/accounts/th_update_info.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "mainform/status_role.h"
#include "platform/clock.h"

namespace {

// Sleeps one step in short slices; false when asked to stop meanwhile.
bool SleepStep(const std::stop_token& Stop) {
    constexpr std::chrono::milliseconds kSlice{50};
    for (auto slept = std::chrono::milliseconds(0); slept < TTHUpdateInfo::kStep; slept += kSlice) {
        if (Stop.stop_requested())
            return false;
        Clock::sleepFor(kSlice);
    }
    return !Stop.stop_requested();
}

}  // namespace

TTHUpdateInfo::TTHUpdateInfo(MainFormHandle<IStatusRole> Window, bool CreateSuspended, std::function<void()> Ended)
    : FWindow(std::move(Window)), FEnded(std::move(Ended)) {
    if (!CreateSuspended)
        Start();
}

TTHUpdateInfo::~TTHUpdateInfo() {
    if (FThread.joinable()) {
        FThread.request_stop();
        FThread.join();
    }
}

void TTHUpdateInfo::Start() {
    if (!FThread.joinable())
        FThread = std::jthread([this](std::stop_token stop) { Execute(std::move(stop)); });
}

void TTHUpdateInfo::Execute(std::stop_token Stop) {
    try {
        if (SleepStep(Stop))
            FWindow.with([](IStatusRole& window) { window.SetUpdateLabelStatus(true); });
        if (SleepStep(Stop))
            FWindow.with([](IStatusRole& window) {
                if (window.GetUpdateAccountLabels())
                    window.TextForLabelsAccount(QStringLiteral("Self"));
            });
        if (SleepStep(Stop))
            FWindow.with([](IStatusRole& window) { window.SetFormInormationforShow(); });
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHUpdateInfo.Execute] EX ") + CurrentExceptionText(), true);
    }
    FFinished = true;
    if (FEnded)
        FEnded();
}
