#include "companions/companion_check_loop.h"

#include "foundation/exception_text.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"

namespace {

// How soon the display is tested again while none is there.
constexpr std::chrono::milliseconds kDisplayRetest{20};

}  // namespace

CompanionCheckLoop::CompanionCheckLoop(QString Name, Parts Loop) : FLoop(std::move(Loop)), FChecks(std::move(Name)) {}

CompanionCheckLoop::~CompanionCheckLoop() {
    stop();
    FChecks.close();
    end();
}

void CompanionCheckLoop::start() {
    if (FStopped || FStarted.exchange(true))
        return;
    GF_WriteLog(FLoop.beginLine, FLoop.beginForced);
    FChecks.post([this] { tick(); });
}

void CompanionCheckLoop::stop() { FStopped = true; }

// Runs on the executor, which the destructor closes before the loop goes: `this` is alive here.
void CompanionCheckLoop::tick() {
    if (FStopped)
        return end();
    const Parts& loop = FLoop;
    const bool active = loop.guiActive ? loop.guiActive() : GF_IsGuiActive();
    if (!active) {
        FChecks.postAfter(kDisplayRetest, [this] { tick(); });
        return;
    }
    try {
        loop.check();
    } catch (...) {
        // One failed check is not the end of the watch: the next one is due as usual.
        LogCaughtException(QStringLiteral("CompanionCheckLoop.check"));
    }
    FChecks.postAfter(loop.interval, [this] { tick(); });
}

void CompanionCheckLoop::end() {
    if (FStarted && !FEnded.exchange(true))
        GF_WriteLog(FLoop.endLine, false);
}
