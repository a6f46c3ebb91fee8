#include "ui/bring_to_front.h"

#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"

TTHBringToFront::TTHBringToFront(MainFormHandle<IPipeServicesRole> MainF, BridgeRegistered Registered)
    : FMainF(std::move(MainF)),
      FRegistered(std::move(Registered)),
      FDeadline(Clock::now() + kGiveUp) {
    FLooks.post([this] { Look(); });
}

TTHBringToFront::~TTHBringToFront() {
    Stop();
    FLooks.close();
}

bool TTHBringToFront::Registered() const {
    if (FRegistered)
        return FRegistered();
    const TPipeServer* server = GV_PipeServer();
    return GV_PipeBridgeStarted.load() != 0 && server && server->GetIdClientType(TCT_CLIPIPE) >= 0;
}

void TTHBringToFront::Look() {
    if (!FStop && !Registered() && Clock::now() < FDeadline) {
        FLooks.postAfter(kPoll, [this] { Look(); });
        return;
    }
    if (!FStop) {
        GF_WriteLog(QStringLiteral("[TTHBringToFront] BringAppToFront"), false);
        FMainF.with([](IPipeServicesRole& form) { form.BringAppToFront(true); });
    }
    FFinished = true;
}
