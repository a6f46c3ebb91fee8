#pragma once
// The changes of the program's own session that the main window reacts to: a user logging on to
// it, its screen locked and unlocked, the user logging off and the session ending. On Linux they
// come from logind over the system bus; a host without a system bus has no session events, and
// tests drive the window through a stand-in of their own.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Numbered as the terminal services number their session-change codes, which is how the log
// lines of the window name them.
enum class SessionChange : int32_t {
    RemoteConnect = 3,
    RemoteDisconnect = 4,
    Logon = 5,
    Logoff = 6,
    Lock = 7,
    Unlock = 8,
    RemoteControl = 9,
    Create = 10,
    Terminate = 11,
};

class ISessionEvents {
public:
    using Handler = std::function<void(SessionChange)>;
    virtual ~ISessionEvents() = default;
    // Starts telling the changes of session `sessionId` (X display number + 1) to `handler`, on
    // the thread that registers (it needs that thread's event loop). False when the changes cannot
    // be followed; errorText() then says why. The thread that registered.
    virtual bool registerFor(uint32_t sessionId, Handler handler) = 0;
    // No change is told any more once this returns; harmless when not registered.
    virtual void unregister() = 0;
    virtual QString errorText() const = 0;
    // logind on the system bus; `busAddress` names another bus (a test's private one).
    static std::unique_ptr<ISessionEvents> create(const QString& busAddress = {});
};
