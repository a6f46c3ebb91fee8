#include "ui/local_wake_on_lan.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "foundation/wake_on_lan.h"

#include <utility>

LocalWakeOnLan::LocalWakeOnLan(LocalWakeOnLanParts parts) : FParts(std::move(parts)) {}

LocalWakeOnLan::~LocalWakeOnLan() { FWorker.StopAndWait(); }

void LocalWakeOnLan::wakeonlan(const QString& macaddresses, bool showmessages) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.wakeonlan] - macaddresses: ") + OutsideTextForLog(macaddresses), true);
    if (macaddresses.isEmpty())
        return;
    bool start = false;
    {
        std::lock_guard guard(FLock);
        if (FWaiting.size() >= kMaxWaitingLists) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.wakeonlan] - too many lists waiting, dropped"), true);
            return;
        }
        FWaiting.push_back({WakeOnLanListElements(macaddresses), showmessages});
        start = !std::exchange(FSending, true);
    }
    if (showmessages && FParts.showBusy)
        FParts.showBusy();
    if (start)
        FWorker.Launch([this](std::stop_token stop) { SendWaitingLists(stop); });
}

void LocalWakeOnLan::SendWaitingLists(std::stop_token stop) {
    for (;;) {
        WaitingList list;
        {
            std::lock_guard guard(FLock);
            if (FWaiting.empty() || stop.stop_requested()) {
                FSending = false;
                return;
            }
            list = std::move(FWaiting.front());
            FWaiting.pop_front();
        }
        const bool sent = WakeOnLanSendList(list.elements, stop);
        if (list.showmessages && FParts.queryFinished)
            FMainThread.Post([this, sent] { FParts.queryFinished(sent); });
    }
}
