#pragma once
// A window port for the relay of peer messages that records its calls as short texts.
// Main thread, as the port's contract says.

#include "server/peer_relay_window.h"

#include <QStringList>

class RecordingPeerRelayWindow final : public IPeerRelayWindow {
public:
    void wakeonlan(const QString& addresses) override { Calls << QStringLiteral("wake ") + addresses; }
    void ShowWakeOnLanSent() override { Calls << QStringLiteral("wake-on-lan sent shown"); }
    void CloseIncomingConnectionPrompt(const QString& controllerId) override {
        Calls << QStringLiteral("close prompt ") + controllerId;
    }
    void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) override {
        Calls << QStringLiteral("disconnect %1 %2").arg(controllerId).arg(int(reason));
    }

    QStringList Calls;
};
