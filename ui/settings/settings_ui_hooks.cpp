#include "ui/settings/settings_ui_hooks.h"

SettingsUiHooks::SettingsUiHooks(std::function<void(const QString&)> Load)
    : FPrevious(&UiHooks::current()), FLoad(std::move(Load)) {
    UiHooks::install(this);
}

SettingsUiHooks::~SettingsUiHooks() {
    if (&UiHooks::current() == this)
        UiHooks::install(FPrevious);
}
