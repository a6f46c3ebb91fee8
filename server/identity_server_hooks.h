#pragma once
// The identity part's answers to the foundation's server hooks: the custom host password is
// stored and read by HostPasswords, on the calling thread's own stores. The hooks' other
// operations belong to other parts of the server and go to the hooks given at construction.

#include "foundation/server_hooks.h"

class IdentityServerHooks final : public IServerHooks {
public:
    // Others answers the operations that are not the identity's; it outlives this object.
    explicit IdentityServerHooks(IServerHooks& Others) : FOthers(Others) {}

    std::unique_ptr<IRestThread> CreateRestThread(CT_TThreadOperation Operation) override {
        return FOthers.CreateRestThread(Operation);
    }
    QString GetServerAddressFromTableCode(const QString& Role) override {
        return FOthers.GetServerAddressFromTableCode(Role);
    }
    void SetHostPassword(const QString& Password, bool MachineBound) override;
    QString GetHostPassword(bool Flag) override;

private:
    IServerHooks& FOthers;
};
