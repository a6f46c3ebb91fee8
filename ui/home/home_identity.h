#pragma once
// The buttons beside the own ID and password on the home page, and the service switch there.
// Copy puts the ID without blanks on the clipboard and shows the balloon "ID copied into
// clipboard" (which the notifications switch lets through or not, saved or not). "Generate new
// password" acts only while the signalling link is connected: a new random password, the stored
// unattended password emptied, and "updatelogin1" to announce it. The service switch installs or
// removes the program's service, except in multi-user mode, where it warns and stays on, and
// while code changes it (the switch-update flag).
//
// Threads: main thread.

#include "foundation/custom_types.h"

#include <QObject>
#include <functional>

struct HomePageWidgets;

// What the home identity reaches; empty members mean the program's own.
struct HomeIdentityParts {
    std::function<CT_TClientState()> clientState;  // required
    std::function<void()> updateLogin;              // required: "updatelogin1"
    // Install with the closing question and no caller text, and removal with the question.
    std::function<void()> installService;  // required
    std::function<void()> removeService;   // required
    // Stores the unattended password HP as given (empty: none).
    std::function<void(const QString& password)> setStoredHostPassword;  // required
    // Empty: GF_ShowTrayIconBalloon with the icon "bi_none".
    std::function<void(const QString& title, const QString& text)> balloon{};
    // The service "ZandrexService" is installed / running; empty: the system's.
    std::function<bool()> serviceInstalled{};
    std::function<bool()> serviceRunning{};
    // Empty: MU_ShowWarning.
    std::function<void(const QString& title, const QString& text)> warn{};
};

class HomeIdentity : public QObject {
public:
    HomeIdentity(const HomePageWidgets& Widgets, HomeIdentityParts Parts, QObject* Parent);

    // The own ID in groups of three (empty without one); in the automatic password mode ("A")
    // the current password and the refresh button, in any other "*******" and no button: a
    // custom password is never shown.
    void SetIDAndPasswordLabels();

    void scGPCharGlyphButton_CopyIdClick();
    void scGPCharGlyphButton_RefreshPswdClick();
    void scGPToggleSwitch_StartServiceChangeState();

private:
    void Balloon(const QString& Title, const QString& Text);
    void SetServiceSwitchBack();

    const HomePageWidgets& W;
    HomeIdentityParts FParts;
};
