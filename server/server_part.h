#pragma once
// The server part's answers to the foundation's server hooks, installed by the start-up for the
// life of the process: web-API workers (the update check), the unattended password through the
// identity's stores, and the built-in server table. Without them the foundation's calls only log
// "no server part registered": the password asked at the service installation was lost.

#include "foundation/server_hooks.h"
#include "server/identity_server_hooks.h"

class ServerPart final : public IServerHooks {
public:
    ServerPart() = default;
    ~ServerPart() override;
    ServerPart(const ServerPart&) = delete;
    ServerPart& operator=(const ServerPart&) = delete;

    // Installs the hooks (until this object is destroyed).
    void install();

    std::unique_ptr<IRestThread> CreateRestThread(CT_TThreadOperation Operation) override;
    QString GetServerAddressFromTableCode(const QString& Role) override;
    void SetHostPassword(const QString& Password, bool MachineBound) override;
    QString GetHostPassword(bool Flag) override;

private:
    IdentityServerHooks FIdentity{*this};
    bool FInstalled = false;
};
