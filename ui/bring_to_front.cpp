#include "ui/bring_to_front.h"

#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"

TTHBringToFront::TTHBringToFront(MainFormHandle<IPipeServicesRole> MainF, BridgeRegistered Registered)
    : FMainF(std::move(MainF)),
      FRegistered(std::move(Registered)),
      FDeadline(Clock::now() + kGiveUp),
      FThread([this] { Execute(); }) {}

TTHBringToFront::~TTHBringToFront() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

bool TTHBringToFront::Registered() const {
    if (FRegistered)
        return FRegistered();
    const TPipeServer* server = GV_PipeServer();
    return GV_PipeBridgeStarted.load() != 0 && server && server->GetIdClientType(TCT_CLIPIPE) >= 0;
}

void TTHBringToFront::Execute() {
    while (!FStop && !Registered() && Clock::now() < FDeadline) {
        // Short sleeps, so that a stop is seen at once and a replaced clock is followed.
        const auto next = Clock::now() + kPoll;
        while (!FStop && Clock::now() < next)
            Clock::sleepFor(std::chrono::milliseconds(20));
    }
    if (!FStop) {
        GF_WriteLog(QStringLiteral("[TTHBringToFront] BringAppToFront"), false);
        FMainF.with([](IPipeServicesRole& form) { form.BringAppToFront(true); });
    }
    FFinished = true;
}
