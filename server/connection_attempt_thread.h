#pragma once
// The connection thread of an outgoing attempt: sends "init", waits for the host's answer, a
// refusal, a not-found, a viewer that could not take the answer, the abort or the time-out, and
// ends the attempt. Reads GV_NewConnectionParam and GV_LastPeer, which the relay, the signalling
// handler and the main thread write meanwhile, each time one of them says it wrote
// (connection_attempt_wake.h); every look is a snapshot and the only write here is one update of
// the fields this thread owns. Its limits are times of the program's clock.

#include "foundation/custom_types.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

struct ConnectionAttemptParts {
    std::function<void(const QString& id, TZRTCVideoQualty quality)> answer;  // sends "init"
    std::function<void(const QString& message)> showFailure;  // "Warning" box, 10 s, main thread
    std::function<void()> closeProgress;                       // main thread; may be empty
    // The progress dialog's abort; whoever raises it calls NotifyConnectionAttempt after.
    const std::atomic<bool>* abort = nullptr;
};

inline constexpr std::chrono::milliseconds kAnswerWait{60000};
inline constexpr std::chrono::milliseconds kMobileInitRepeat{5000};

// Runs the whole attempt on the calling thread (the caller's own worker thread). True when the
// host answered. Shows a failure, closes the progress dialog, then clears
// GV_ConnectionAttemptInProgress, in every case.
bool RunConnectionAttempt(const QString& id, const QString& device, TZRTCVideoQualty quality,
                          const ConnectionAttemptParts& parts);
