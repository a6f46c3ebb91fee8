#pragma once
// The operations of the main window's interface (IRemoteMainForm) that belong to its server half:
// threads and companions call them through this interface. The server half (ServerHub)
// implements them; the window's own interface forwards to it.

#include "foundation/custom_types.h"

#include <QString>

class IRemoteMainForm {
public:
    virtual ~IRemoteMainForm() = default;
    // Writes one text frame to the signalling service when `msg` is not empty; dropped while the
    // link is not open. Never blocks. Any thread.
    virtual void SendToSocketServer(const QString& msg) = 0;
    // Leaves the signalling service for `reason`; false when a step failed (logged). Main thread.
    virtual bool DisconnectFromGateway(CT_TReasonsToDisconnect reason) = 0;
};
