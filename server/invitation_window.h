#pragma once
// What received invitations and the invitation shortcut ask of the main window. The window
// implements it; tests record the calls. Every call is made on the main thread.

#include "foundation/custom_types.h"

#include <QString>

class IInvitationWindow {
public:
    virtual ~IInvitationWindow() = default;
    // Sends the controller the close code of `reason` and removes it (DisconnectControl); nothing
    // when that identifier controls nothing here.
    virtual void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) = 0;
    // A tray balloon without an icon ("bi_none"); the text is translated.
    virtual void trayBalloon(const QString& title, const QString& text) = 0;
    // The modal question "Notice" with the translated text, Yes and No; true on Yes.
    virtual bool AskNotice(const QString& text) = 0;
};
