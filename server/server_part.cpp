#include "server/server_part.h"

#include "server/network_functions.h"
#include "server/rest_thread.h"

ServerPart::~ServerPart() {
    if (FInstalled)
        ServerHooks::install(nullptr);
}

void ServerPart::install() {
    ServerHooks::install(this);
    FInstalled = true;
}

std::unique_ptr<IRestThread> ServerPart::CreateRestThread(CT_TThreadOperation Operation) {
    return std::make_unique<TRestThread>(Operation);
}

QString ServerPart::GetServerAddressFromTableCode(const QString& Role) { return NF_GetServerAddressFromTableCode(Role); }

void ServerPart::SetHostPassword(const QString& Password, bool MachineBound) {
    FIdentity.SetHostPassword(Password, MachineBound);
}

QString ServerPart::GetHostPassword(bool Flag) { return FIdentity.GetHostPassword(Flag); }
