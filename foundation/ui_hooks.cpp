#include "foundation/ui_hooks.h"

#include "foundation/hook_slot.h"

namespace {

void LogMissing(const char* operation) { LogUnregisteredHook(operation, "main window"); }

class NeutralUiHooks final : public IUiHooks {
public:
    bool MainFormExists() override { return false; }
    bool MainFormShowing() override { return false; }
    void SetAllSettingsFields(const QString&) override { LogMissing("TPrimaryForm.SetAllSettingsFields"); }
    void ImpostaLingua() override { LogMissing("LF_ImpostaLingua"); }
    void CreateLangMenu() override { LogMissing("TPrimaryForm.CreateLangMenu"); }
    void LanguageChange() override { LogMissing("TPrimaryForm.scGPComboBox_LanguageChange"); }
    QString RequestClientCustomPassword() override {
        LogMissing("TRequestClientCustomPassword");
        return {};
    }
    void SetUserInfoProperties(const TUserInfoProperties&) override { LogMissing("GF_SetUserInfo"); }
    void SetBusyCursor(bool) override {}
};

HookSlot<IUiHooks>& Slot() { return NeutralBackedSlot<IUiHooks, NeutralUiHooks>(); }

}  // namespace

namespace UiHooks {
IUiHooks& current() { return Slot().current(); }
void install(IUiHooks* hooks) { Slot().install(hooks); }
}  // namespace UiHooks
