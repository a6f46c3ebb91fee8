#pragma once
// What the foundation needs of the server-communication part (identity, web API, server table),
// which sits above it: the operations are reached through IServerHooks, which that part installs
// at start. Until then every operation logs one line and gives its neutral result.

#include "foundation/custom_types.h"

#include <QString>
#include <memory>

// The web-API worker thread as its callers drive it: created suspended, started, polled until
// bTerminated, its result fields read, then freed (the destructor). Main thread.
class IRestThread {
public:
    virtual ~IRestThread() = default;
    virtual void Start() = 0;
    // The operation finished (successfully or not).
    virtual bool bTerminated() const = 0;
    // Results of oGetZandrexLastVersion, read after bTerminated.
    virtual CT_ProgramVersionInfo _version_info() const = 0;
    virtual QString _version_number() const = 0;
    virtual QString _priority() const = 0;  // an integer as text
    virtual QString _link() const = 0;      // the download link
};

class IServerHooks {
public:
    virtual ~IServerHooks() = default;
    // A new worker for the operation, not started; null when none can be made. May throw (the
    // caller logs it). Main thread.
    virtual std::unique_ptr<IRestThread> CreateRestThread(CT_TThreadOperation Operation) = 0;
    // Stores the unattended access password (configuration value "HP"), encrypted with the
    // machine key when MachineBound is set. Main thread.
    virtual void SetHostPassword(const QString& Password, bool MachineBound) = 0;
    // The stored unattended access password; empty when there is none. Any thread.
    virtual QString GetHostPassword(bool Flag) = 0;
    // The server host or URL for a role ("SOCKET", "API", "AUTH", "COTURN") from the built-in
    // country table. Main thread.
    virtual QString GetServerAddressFromTableCode(const QString& Role) = 0;
};

namespace ServerHooks {
IServerHooks& current();
// nullptr restores the neutral fallback; the caller keeps ownership.
void install(IServerHooks* hooks);
}  // namespace ServerHooks

// The system's names for the hooks, as the rest of the foundation calls them. The server address
// lookup keeps its name in server/ (network_functions.h); below it, ask ServerHooks::current().
void GF_SetHostPassword(const QString& Password, bool MachineBound);
QString GF_GetHostPassword(bool Flag);
