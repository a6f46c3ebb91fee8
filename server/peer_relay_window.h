#pragma once
// What the relay of peer messages asks of the main window. The window implements it; tests record
// the calls. Every call is made on the main thread.

#include "foundation/custom_types.h"

#include <QString>

class IPeerRelayWindow {
public:
    virtual ~IPeerRelayWindow() = default;
    // Wakes the machines of `addresses` (hardware addresses joined by "|") in the background,
    // without a progress display (wakeonlan).
    virtual void wakeonlan(const QString& addresses) = 0;
    // The information "Wake-On-Lan command sent to the computer", which closes itself after
    // 5000 ms; nothing while the window is gone.
    virtual void ShowWakeOnLanSent() = 0;
    // Closes the open approval prompt when it asks about `controllerId` (it then counts as
    // refused); nothing otherwise.
    virtual void CloseIncomingConnectionPrompt(const QString& controllerId) = 0;
    // Sends the controller the close code of `reason` and removes it (DisconnectControl).
    virtual void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) = 0;
};
