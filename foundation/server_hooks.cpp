#include "foundation/server_hooks.h"

#include "foundation/hook_slot.h"

namespace {

void LogMissing(const char* operation) { LogUnregisteredHook(operation, "server part"); }

class NeutralServerHooks final : public IServerHooks {
public:
    std::unique_ptr<IRestThread> CreateRestThread(CT_TThreadOperation) override {
        LogMissing("TRestThread.Create");
        return nullptr;
    }
    void SetHostPassword(const QString&, bool) override { LogMissing("GF_SetHostPassword"); }
    QString GetHostPassword(bool) override {
        LogMissing("GF_GetHostPassword");
        return {};
    }
    QString GetServerAddressFromTableCode(const QString&) override {
        LogMissing("NF_GetServerAddressFromTableCode");
        return {};
    }
};

HookSlot<IServerHooks>& Slot() { return NeutralBackedSlot<IServerHooks, NeutralServerHooks>(); }

}  // namespace

namespace ServerHooks {
IServerHooks& current() { return Slot().current(); }
void install(IServerHooks* hooks) { Slot().install(hooks); }
}  // namespace ServerHooks

void GF_SetHostPassword(const QString& Password, bool MachineBound) { ServerHooks::current().SetHostPassword(Password, MachineBound); }
QString GF_GetHostPassword(bool Flag) { return ServerHooks::current().GetHostPassword(Flag); }
