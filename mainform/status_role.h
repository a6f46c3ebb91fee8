#pragma once
// What the status-label, information and badge threads and the account dialogs ask of the main
// window. The flag accessors and GetClientStatus are safe from any thread; the threads call the
// other operations on the main thread.

#include "foundation/custom_types.h"

#include <QString>
#include <cstdint>

class IStatusRole {
public:
    virtual ~IStatusRole() = default;

    // The two-factor toggles of the settings (st: the switch state).
    virtual void EnableDisableToggleEnable2FA(int32_t st) = 0;
    virtual void EnableDisable2FASavedLogin(int32_t st) = 0;
    virtual void ShowThreadBar() = 0;

    // Whether the account and update labels must be refreshed.
    virtual bool GetUpdateAccountLabels() = 0;
    // The label-refresh flag of the status thread. Any thread.
    virtual void SetUpdateLabelStatus(bool value) = 0;
    virtual void TextForLabelsAccount(const QString& caller) = 0;
    virtual void SetFormInormationforShow() = 0;

    // State of the signalling link as the window shows it. Any thread.
    virtual CT_TClientState GetClientStatus() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetFormStatus(CT_TClientState Status, bool OnlyLabel) = 0;
    virtual bool AddHostToAddressBookFromRebranding(const QString& account, const QString& identifier,
                                                    const QString& password) = 0;
    virtual void CheckAndGetAutomaticConnect() = 0;
    // The state-change and the label-refresh flags of the status thread. Any thread.
    virtual bool GetUpdateStatus() const = 0;
    virtual bool GetUpdateLabelStatus() const = 0;

    // Shows the number of unread invitations on the badge.
    virtual void ShowInvite(int32_t numInvites) = 0;
};
