#include "server/connection_attempt_thread.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "server/connection_attempt_wake.h"
#include "server/outgoing_connection_texts.h"
#include "server/peer_message_relay.h"

#include <algorithm>
#include <exception>

namespace {

enum class Outcome { Waiting, Answered, Failed };

bool Aborted(const ConnectionAttemptParts& parts) { return parts.abort && parts.abort->load(); }

void SendInit(const QString& id, TZRTCVideoQualty quality, const ConnectionAttemptParts& parts) {
    GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost.Execute] PrimaryForm.Answer ") + id, false);
    parts.answer(id, quality);
}

// A mobile host wakes up slowly: "init" again every 5 s until it speaks, at most 60 s. False
// when it never did; the attempt then fails as refused.
bool WaitForMobileHost(const QString& id, TZRTCVideoQualty quality, const ConnectionAttemptParts& parts) {
    const auto start = Clock::now();
    const auto giveUp = start + kAnswerWait;
    auto nextInit = start + kMobileInitRepeat;
    const auto spoke = [&id] { return GV_LastPeer.get() == id; };
    while (!WaitForConnectionAttempt(spoke, std::min(giveUp, nextInit))) {
        const auto now = Clock::now();
        if (now >= giveUp)
            return false;
        if (now >= nextInit) {
            SendInit(id, quality, parts);
            nextInit = now + kMobileInitRepeat;
        }
    }
    return true;
}

Outcome CurrentOutcome(const ConnectionAttemptParts& parts) {
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    if (attempt.ErrorType == QLatin1String("IDNOTFOUND")) {
        GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost] : IDNOTFOUND received"), false);
        return Outcome::Failed;
    }
    if (attempt.ErrorType == QLatin1String("IDIPNOTALLOWED ")) {
        GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost] : IDIPNOTALLOWED  received"), false);
        return Outcome::Failed;
    }
    // The relay could not hand the host's answer to a viewer: waiting longer cannot help.
    if (attempt.ErrorType == QLatin1String(PeerMessageRelay::kNoViewerError))
        return Outcome::Failed;
    if (Aborted(parts))
        return Outcome::Failed;
    return attempt.ResponceReceived ? Outcome::Answered : Outcome::Waiting;
}

Outcome WaitForOutcome(const ConnectionAttemptParts& parts) {
    Outcome outcome = Outcome::Waiting;
    WaitForConnectionAttempt(
        [&] {
            outcome = CurrentOutcome(parts);
            return outcome != Outcome::Waiting;
        },
        Clock::now() + kAnswerWait);
    return outcome == Outcome::Waiting ? Outcome::Failed : outcome;
}

void ShowFailure(const ConnectionAttemptParts& parts) {
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    const QString message = ConnectionFailureText(Aborted(parts), attempt);
    GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost.StartConnection] ConnectToHost Peer ") +
                    attempt.IdTHost + QStringLiteral(" Err ") + message + QStringLiteral(" ErrorDescription: ") +
                    attempt.ErrorDescription + QStringLiteral(" ErrorType: ") + attempt.ErrorType,
                false);
    if (parts.showFailure)
        parts.showFailure(message);
}

bool Attempt(const QString& id, const QString& device, TZRTCVideoQualty quality, const ConnectionAttemptParts& parts) {
    SendInit(id, quality, parts);
    Outcome outcome = Outcome::Waiting;
    if (device == QLatin1String("IOS") && !WaitForMobileHost(id, quality, parts)) {
        GV_NewConnectionParam.update([](TNewConnectionParam& attempt) {
            attempt.ErrorType = QStringLiteral("NOTAUTH");
            attempt.Error = true;
        });
        outcome = Outcome::Failed;
    }
    if (outcome == Outcome::Waiting)
        outcome = WaitForOutcome(parts);
    const bool answered = outcome == Outcome::Answered;
    if (answered)
        GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost] Initialized "), false);
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
        attempt.Connected = answered;
        attempt.Error = !answered;
    });
    if (!answered)
        ShowFailure(parts);
    return answered;
}

}  // namespace

bool RunConnectionAttempt(const QString& id, const QString& device, TZRTCVideoQualty quality,
                          const ConnectionAttemptParts& parts) {
    GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost] : Start"), false);
    GV_LastPeer = QString();
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) { attempt.VideoQuality = quality; });
    bool answered = false;
    try {
        answered = Attempt(id, device, quality, parts);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TTHInitializeConnectionWithHost] EX ") + QString::fromUtf8(e.what()), true);
    }
    // The dialog goes first: once the flag is down the main thread may start the next attempt and
    // wait for this thread, which must then no longer need the main thread.
    if (parts.closeProgress)
        parts.closeProgress();
    GV_ConnectionAttemptInProgress = false;
    return answered;
}
