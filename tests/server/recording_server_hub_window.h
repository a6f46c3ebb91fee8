#pragma once
// A window port that records what the server half asked of it, in order, as short texts.
// Main thread, as the port's contract says.

#include "server/server_hub_window.h"

#include <QStringList>

class RecordingServerHubWindow final : public IServerHubWindow {
public:
    void updateAppState(CT_TClientState state) override {
        State = state;
        Calls << QStringLiteral("state %1").arg(int(state));
    }
    TUserFinality action() const override { return Action; }
    void ResetOperatorInfo() override { Calls << QStringLiteral("ResetOperatorInfo"); }
    void TextForLabelsAccount() override { Calls << QStringLiteral("TextForLabelsAccount"); }
    void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason) override {
        Calls << QStringLiteral("CloseAllConrtolConnection %1").arg(int(reason));
    }
    void StopAllThreads() override { Calls << QStringLiteral("StopAllThreads"); }
    void SimulateMouseActivity() override { Calls << QStringLiteral("SimulateMouseActivity"); }

    int count(const QString& call) const { return int(Calls.count(call)); }

    QStringList Calls;
    CT_TClientState State = CT_TClientState::Disconnected;
    TUserFinality Action = TUserFinality::ufOpen;
};
