#pragma once
// "Save all" (scGPCharGlyphButton_SaveAllSettingsClick): the operator-account check, the write
// (SalvaOpzioni), the program-wide copies (LoadCustomProgramSettings), then what the changes ask
// of the signalling link: a changed server, proxy or console switch rebuilds it (the wait for it
// to go down is at most 5 s of the program's clock, events pumped); otherwise, while connected,
// a change the service shows is announced with one "updatelogin1"; anything else sends nothing.
// The pages are reloaded and a toast says "Options saved successfully". While it runs the window's
// closing waits (_waitForCloseApp); at the end the three change flags are clear.
//
// Threads: main thread.

#include "foundation/custom_types.h"
#include "ui/settings/settings_flags.h"
#include "ui/settings/settings_save.h"

#include <chrono>
#include <functional>

class QWidget;

// What the save reaches in the window; each empty one does nothing (a state of Disconnected).
struct SettingsSaveLinks {
    static constexpr std::chrono::milliseconds kDisconnectWait{5000};
    static constexpr std::chrono::milliseconds kPollStep{50};

    std::function<CT_TClientState()> clientState{};
    std::function<void(CT_TReasonsToDisconnect)> disconnectFromGateway{};
    // The link is down (_disconnected).
    std::function<bool()> disconnected{};
    std::function<void()> reconnectToSocketServer{};
    // "updatelogin1" (UpdateLogin).
    std::function<void()> updateLogin{};
    std::function<void()> loadCustomProgramSettings{};
    std::function<void(bool)> waitForCloseApp{};
    std::function<void(bool)> busy{};
    // The window the toast is centred on; null: no toast.
    QWidget* window = nullptr;
};

class SettingsSaveFlow {
public:
    // Widgets and Flags outlive this; Reload fills the pages again (SetAllSettingsFields).
    SettingsSaveFlow(const SettingsWidgets& Widgets, SettingsChangeFlags& Flags, std::function<void(const QString&)> Reload)
        : W(Widgets), Flags(Flags), Reload(std::move(Reload)) {}

    void setLinks(SettingsSaveLinks Value) { Links = std::move(Value); }
    void setWriteSeams(SalvaOpzioniSeams Value) { WriteSeams = std::move(Value); }
    const SalvaOpzioniSeams& writeSeams() const { return WriteSeams; }

    // The handler of "Save all". A second click during the wait for the link is ignored.
    void scGPCharGlyphButton_SaveAllSettingsClick();
    bool SalvaOpzioni() { return ::SalvaOpzioni(W, WriteSeams); }
    void LoadCustomProgramSettings() {
        if (Links.loadCustomProgramSettings)
            Links.loadCustomProgramSettings();
    }

private:
    bool AccountMissing();
    // False when the write was refused.
    bool Run();
    void RebuildLink();
    void ShowToast();
    CT_TClientState State() const { return Links.clientState ? Links.clientState() : CT_TClientState::Disconnected; }

    const SettingsWidgets& W;
    SettingsChangeFlags& Flags;
    std::function<void(const QString&)> Reload;
    SettingsSaveLinks Links;
    SalvaOpzioniSeams WriteSeams;
    bool Saving = false;
};
