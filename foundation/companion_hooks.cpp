#include "foundation/companion_hooks.h"

#include "foundation/hook_slot.h"

namespace {

void LogMissing(const char* operation) { LogUnregisteredHook(operation, "companion part"); }

class NeutralCompanionHooks final : public ICompanionHooks {
public:
    void StartAndConfigurePipeServer() override { LogMissing("GF_StartAndConfigureIpWorksPipeServer"); }
    void ClosePipe() override { LogMissing("GF_ClosePipe"); }
    bool ShowHideWallpaper(bool) override { return Refuse("GF_ShowHideWallpaper"); }
    bool OpenURL(const QString&) override { return Refuse("GF_OpenURL"); }
    bool WakeUpandStartRemoteSessionAsSystem(bool& Error) override {
        Error = false;
        return Refuse("GF_WakeUpandStartRemoteSessionAsSystem");
    }
    bool WakeUpandStartRemoteSessionAsUser(bool& Error) override {
        Error = false;
        return Refuse("GF_WakeUpandStartRemoteSessionAsUser");
    }
    bool AutoUpdateFromConsole() override { return Refuse("GF_AutoUpdateFromConsole"); }
    void CheckCMDFromConsole() override { LogMissing("GF_CheckCMDFromConsole"); }
    void StartAllPipes() override { LogMissing("GF_StartAllPipes"); }

private:
    static bool Refuse(const char* operation) {
        LogMissing(operation);
        return false;
    }
};

HookSlot<ICompanionHooks>& Slot() { return NeutralBackedSlot<ICompanionHooks, NeutralCompanionHooks>(); }

}  // namespace

namespace CompanionHooks {
ICompanionHooks& current() { return Slot().current(); }
void install(ICompanionHooks* hooks) { Slot().install(hooks); }
}  // namespace CompanionHooks

void GF_StartAndConfigureIpWorksPipeServer() { CompanionHooks::current().StartAndConfigurePipeServer(); }
void GF_ClosePipe() { CompanionHooks::current().ClosePipe(); }
bool GF_ShowHideWallpaper(bool Hide) { return CompanionHooks::current().ShowHideWallpaper(Hide); }
bool GF_OpenURL(const QString& URL) { return CompanionHooks::current().OpenURL(URL); }
bool GF_WakeUpandStartRemoteSessionAsSystem(bool& Error) { return CompanionHooks::current().WakeUpandStartRemoteSessionAsSystem(Error); }
bool GF_WakeUpandStartRemoteSessionAsUser(bool& Error) { return CompanionHooks::current().WakeUpandStartRemoteSessionAsUser(Error); }
bool GF_AutoUpdateFromConsole() { return CompanionHooks::current().AutoUpdateFromConsole(); }
void GF_CheckCMDFromConsole() { CompanionHooks::current().CheckCMDFromConsole(); }
void GF_StartAllPipes() { CompanionHooks::current().StartAllPipes(); }
