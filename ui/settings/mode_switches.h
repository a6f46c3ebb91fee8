#pragma once
// The two switches of the general page that act at once. Multi-user mode
// (scGPToggleSwitch_MultiUserChangeState): switched on, after its question, MultiUser is stored
// and a running service is asked to change mode (the program then leaves the service and ends,
// exit code 0; a refused change stores "0" and switches off), or the service is installed;
// switched off in multi-user mode it needs a console session and its own question. The beta
// channel (scGPToggleSwitch_BetaChannelChangeState): joining asks first (a question that closes
// itself after 20 s counts as No); the choice is stored at once and a change runs a new update
// check. Both ignore changes made while the switch-update flag is set, and the multi-user switch
// sets it while it runs.
//
// Threads: main thread.

#include "foundation/custom_types.h"
#include "ui/settings/settings_widgets.h"

#include <QString>
#include <functional>

class QObject;

// What the two switches reach; each empty one is the program's own (none for the update check).
struct ModeSwitchParts {
    // True for Yes; DelayMs > 0 closes the question as No after that long.
    std::function<bool(const QString& title, const QString& text, int delayMs, bool longMessage)> ask{};
    std::function<void(const QString& title, const QString& text)> warn{};
    // "ZandrexService" installed and running.
    std::function<bool()> serviceRunning{};
    // "MUTLIUSER" to the service; false when it could not be sent.
    std::function<bool(bool state)> sendChangeModeToService{};
    std::function<void(CT_TReasonsToDisconnect reason)> disconnectFromGateway{};
    std::function<void()> closePipeBridge{};
    std::function<void(int code)> endProcess{};
    // InstallaAvviaServizio without the closing question, and StoppaDisinstallaServizio.
    std::function<void(const QString& caller)> installService{};
    std::function<void()> removeService{};
    std::function<bool()> remoteSession{};
    // The About page's update panel reset and a new update check; empty until that page has one.
    std::function<void()> updateCheck{};
};

class ModeSwitches {
public:
    static constexpr int kBetaQuestionDelayMs = 20000;

    // Connects both switches for as long as Context lives; Widgets outlives it.
    ModeSwitches(const SettingsWidgets& Widgets, QObject* Context);

    ModeSwitchParts& parts() { return Parts; }

    void scGPToggleSwitch_MultiUserChangeState();
    void scGPToggleSwitch_BetaChannelChangeState();

private:
    bool Ask(const QString& Text, int DelayMs = 0, bool LongMessage = false) const;
    void StoreMultiUser(bool On) const;
    void SwitchOn();
    void SwitchOff();

    const SettingsWidgets& W;
    ModeSwitchParts Parts;
};
