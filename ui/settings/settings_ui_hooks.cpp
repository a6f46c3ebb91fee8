#include "ui/settings/settings_ui_hooks.h"

SettingsUiHooks::SettingsUiHooks(Calls Own) : FPrevious(&UiHooks::current()), FOwn(std::move(Own)) {
    UiHooks::install(this);
}

SettingsUiHooks::~SettingsUiHooks() {
    if (&UiHooks::current() == this)
        UiHooks::install(FPrevious);
}
