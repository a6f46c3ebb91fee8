#pragma once
// Who owns the interactive session, and which session this process belongs to.

#include <QString>
#include <cstdint>
#include <memory>

// What logind tells about a session (plays the role of the terminal services' connection state).
struct LogindSessionState {
    bool known = false;       // logind keeps a session for that display
    bool active = true;       // the session is the seat's active one; true when logind does not know it
    bool lockedHint = false;  // the session's screen locker says it is locked
};

class ISessionDirectory {
public:
    virtual ~ISessionDirectory() = default;
    // Session id as the rest of the program counts it: X display number + 1; 0 = no display
    // (the service). Any thread.
    virtual uint32_t currentSessionId() const = 0;
    // Empty when nobody is logged in to that session. Any thread. The Linux directory asks logind;
    // a process other than root then takes the owner of the display's X socket; the last resort is
    // the test override ZANDREX_SESSION_USER.
    virtual QString sessionUserName(uint32_t sessionId) const = 0;
    // The logind state of that session (by its X display). Any thread.
    virtual LogindSessionState sessionState(uint32_t sessionId) const = 0;
    static std::unique_ptr<ISessionDirectory> create();   // the Linux implementation
};

// The folder of logind's session state files, "/run/systemd/sessions" unless a test points it
// elsewhere (an empty text restores the default).
void SetLogindSessionFolder(const QString& folder);

// Parses an X display name (":1", ":1.0", "host:12") into the session id (display + 1);
// 0 for an empty or malformed name.
uint32_t sessionIdFromDisplayName(const QString& displayName);
