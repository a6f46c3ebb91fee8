#pragma once
// Stands in for a pipe's access list ("authenticated users"): abstract sockets have no file
// permissions, so each end of a pipe checks the other's uid (SO_PEERCRED). Admitted are this
// process's effective uid, root and the user of this process's session; an owner may admit more
// (the service admits the users of every active session).

#include "platform/session_directory.h"

#include <cstdint>
#include <functional>
#include <memory>

class PipePeerPolicy {
public:
    // Called on the pipe's I/O thread: must be callable from any thread.
    using AlsoAdmits = std::function<bool(uint32_t uid)>;

    // The system's session directory names the session user.
    PipePeerPolicy();
    explicit PipePeerPolicy(std::shared_ptr<const ISessionDirectory> sessions, AlsoAdmits alsoAdmits = {});

    // Any thread. The session user is looked up at each call: the user may change while a
    // server runs.
    bool admits(uint32_t uid) const;

private:
    std::shared_ptr<const ISessionDirectory> FSessions;
    AlsoAdmits FAlsoAdmits;
};
