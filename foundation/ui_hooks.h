#pragma once
// What the foundation needs of the user-interface part (the main window, its published components
// and dialogs), which sits above it: reached through IUiHooks, which that part installs when the
// main window is created. Until then every operation logs one line and gives its neutral result:
// no window, nothing filled, an empty password. Every operation runs on the main thread.

#include <QString>

// The user's facts the start-up hands to the main window's session components when a user logs
// on to the session (the desktop control's TemporaryPath, TemporaryClipPath, WinUserName and
// DebugOn; the file-transfer engine's SetTempPath and debug flag).
struct TUserInfoProperties {
    QString TemporaryPath;
    QString TemporaryClipPath;
    QString WinUserName;
    bool DebugOn = false;
};

class IUiHooks {
public:
    virtual ~IUiHooks() = default;
    virtual bool MainFormExists() = 0;
    virtual bool MainFormShowing() = 0;
    // Fills every settings page from the configuration store; Caller names the caller in the log.
    virtual void SetAllSettingsFields(const QString& Caller) = 0;
    // LF_ImpostaLingua on the main window: selects and loads the language of the session user.
    virtual void ImpostaLingua() = 0;
    virtual void CreateLangMenu() = 0;
    // Stores the chosen language, translates the whole interface again, rebuilds its menus.
    virtual void LanguageChange() = 0;
    // Shows the custom-password dialog modally; the chosen password, empty when cancelled. May
    // throw when the dialog fails (GF_RequestClientCustomPassword lets it through).
    virtual QString RequestClientCustomPassword() = 0;
    // Sets the user's facts on the desktop control and the file-transfer engine.
    virtual void SetUserInfoProperties(const TUserInfoProperties& Properties) = 0;
    // Shows the busy cursor over the application (On) or the normal one again.
    virtual void SetBusyCursor(bool On) = 0;
};

namespace UiHooks {
IUiHooks& current();
// nullptr restores the neutral fallback; the caller keeps ownership.
void install(IUiHooks* hooks);
}  // namespace UiHooks
