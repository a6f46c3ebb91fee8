#include "ui/home/custom_password_hook.h"

#include "ui/home/request_client_custom_password.h"

CustomPasswordHook::CustomPasswordHook() : FPrevious(&UiHooks::current()) {
    UiHooks::install(this);
}

CustomPasswordHook::~CustomPasswordHook() {
    if (&UiHooks::current() == this)
        UiHooks::install(FPrevious);
}

QString CustomPasswordHook::RequestClientCustomPassword() {
    return ShowRequestClientCustomPassword();
}
