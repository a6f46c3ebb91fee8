#pragma once
// The three two-factor switches of the settings' security page. The main switch acts only when it
// disagrees with the stored "EnableMFA" (so a load of the settings opens nothing): switched on, it
// is disabled and the enable dialog is shown; switched off, it is disabled and the second factor
// is switched off at the web service in the background (DisableMFA), which deletes the three rows
// and reports the outcome. The window enables the switch again and sets it to the outcome
// (SetMainSwitch). The two sub-options store "1" (1) or "0" (0) at every change.
//
// Threads: main thread.

#include "mainform/main_form_lifetime.h"
#include "mainform/status_role.h"
#include "ui/settings/two_factor_auth_form.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
struct SettingsWidgets;

class TwoFactorSwitches : public QObject {
public:
    // Connects the switches of Widgets, which outlive this.
    TwoFactorSwitches(const SettingsWidgets& Widgets, QObject* Parent);

    // The main window's busy bar and switch operations; the enable dialog is owned by it.
    void setWindow(MainFormHandle<IStatusRole> Window, QWidget* Owner);

    // EnableDisableToggleEnable2FA without the busy bar: the main switch enabled and set.
    void SetMainSwitch(bool On);
    // EnableDisable2FASavedLogin: the saved-login switch set (its handler stores the value).
    void SetSavedLoginSwitch(bool On);

    void scGPToggleSwitch_Enable2FAChangeState();
    // Switches the second factor off at the web service, then reports and stores the outcome.
    void DisableMFA();

    // The enable dialog of the attempt under way, null when none is.
    TForm_TwoFactorAuth* dialog() const { return FDialog; }

private:
    void StepDisable();
    void StepReportDisable(bool Disabled);

    QAbstractButton* FMain;
    QAbstractButton* FSavedLogin;
    QAbstractButton* FReconnection;
    MainFormHandle<IStatusRole> FWindow;
    QPointer<QWidget> FOwner;
    QPointer<TForm_TwoFactorAuth> FDialog;
    // Set while the disable's outcome puts the sub-options off without storing them.
    bool FClearingOptions = false;
};

// The check value that switches the second factor of (DeviceGuid, Id) off at the web service.
QString TwoFactorDisableCrc(const QString& DeviceGuid, const QString& Id);
