#include "companions/companion_enquiries.h"

#include "companions/companion_message_sender.h"
#include "foundation/guarded_value.h"
#include "platform/clock_condition.h"

#include <chrono>
#include <functional>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr auto kProxyWait = 1000ms;
constexpr auto kDropTargetWait = 2000ms;

struct DropTargetAnswer {
    QString peer;
    QString dropPath;
};

GuardedValue<DropTargetAnswer>& LastDropTargetAnswer() {
    static GuardedValue<DropTargetAnswer> answer;
    return answer;
}

CompanionMessage ToBridge(const char* sender) { return {.target = TCT_CLIPIPE, .sender = sender, .logForm = BuildLogForm::ExColon}; }

// Rung by the pipe server's receive thread once an answer's values are stored; an enquiry waits on
// it. The answer's values have locks of their own: none is held while this one is taken.
class AnswerArrivals {
public:
    void ring() {
        { std::lock_guard guard(FLock); }  // a waiter between its look and its wait cannot miss this
        FArrived.notifyAll();
    }

    // Waits until `answered` holds or `limit` has passed since `queued`, read before the message
    // was queued: the answer may come, and the clock move on, before the sender reads the clock again.
    bool waitFor(IClock::TimePoint queued, std::chrono::milliseconds limit, const std::function<bool()>& answered) {
        std::unique_lock lock(FLock);
        return FArrived.waitUntil(lock, queued + limit, answered);
    }

private:
    std::mutex FLock;  // orders a ring against a waiter's look
    ClockCondition FArrived{FLock};
};

AnswerArrivals& Arrivals() {
    static AnswerArrivals arrivals;
    return arrivals;
}

}  // namespace

bool GF_GetProxyInfo(QString& host, int32_t& port) {
    const QString line = BuildCompanionMessage(ToBridge("GF_GetProxyInfo"), [] { return PipeJson::command(QStringLiteral("PROXYINFO")); });
    TPipeServer* server = CompanionMessagePipe();
    if (line.isEmpty() || !server)
        return false;
    server->ProxyFound = -1;
    const auto queued = Clock::now();
    if (!server->SendMSgToClient(TCT_CLIPIPE, line))
        return false;
    Arrivals().waitFor(queued, kProxyWait, [server] { return server->ProxyFound.load() != -1; });
    if (server->ProxyFound.load() != 1)
        return false;
    host = server->ProxyHost.get();
    port = server->ProxyPort.load();
    return true;
}

bool GF_GetMouseTrap(const QString& peer, QString& DropFolder) {
    const QString line = BuildCompanionMessage(ToBridge("GF_GetMouseTrap"), [&] {
        PipeJson::Object object = PipeJson::command(QStringLiteral("REQMOTCB"));
        PipeJson::setText(object, "peer", peer);
        return object;
    });
    TPipeServer* server = CompanionMessagePipe();
    if (line.isEmpty() || !server)
        return false;
    server->DropPath = QString();
    LastDropTargetAnswer() = DropTargetAnswer{};
    const auto queued = Clock::now();
    if (!server->SendMSgToClient(TCT_CLIPIPE, line))
        return false;
    QString folder;
    const bool answered = Arrivals().waitFor(queued, kDropTargetWait, [&] {
        const DropTargetAnswer answer = LastDropTargetAnswer().get();
        folder = answer.dropPath;
        return answer.peer == peer && !folder.isEmpty();
    });
    if (!answered)
        return false;
    DropFolder = folder;
    return true;
}

void NoteDropTargetAnswer(const std::optional<QString>& peer, const std::optional<QString>& dropPath) {
    LastDropTargetAnswer().update([&](DropTargetAnswer& answer) {
        if (peer)
            answer.peer = *peer;
        if (dropPath)
            answer.dropPath = *dropPath;
    });
    Arrivals().ring();
}

void NoteProxyInfoAnswer() { Arrivals().ring(); }
