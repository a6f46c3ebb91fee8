#pragma once
// A window port for the server-message dispatcher that records its calls as short texts.
// Main thread, as the port's contract says.

#include "server/server_messages_window.h"

#include <QStringList>

class RecordingServerMessagesWindow final : public IServerMessagesWindow {
public:
    void updateAppState(CT_TClientState state) override {
        State = state;
        Calls << QStringLiteral("state %1").arg(int(state));
    }
    void ShowAccountVerified(const QString& state) override { Calls << QStringLiteral("verified ") + state; }
    bool useMasterAccountSwitch() const override { return MasterAccountSwitch; }
    void populateScrollBoxAddressBookRelation() override { Calls << QStringLiteral("books"); }
    void refreshAccountAndLabels() override { Calls << QStringLiteral("labels"); }
    void trayBalloon(const QString& title, const QString& text) override {
        Calls << QStringLiteral("balloon ") + title + QLatin1Char('|') + text;
    }
    void addedToBook(const QString& idRemote) override { Calls << QStringLiteral("TABADD ") + idRemote; }
    void addToBookFailed(const QString& idRemote) override { Calls << QStringLiteral("addtobook failed ") + idRemote; }
    void disconnectViewersOnNotice() override { Calls << QStringLiteral("DISEXT"); }
    void runServerCommand(const QString& verb) override { Calls << QStringLiteral("command ") + verb; }

    QStringList Calls;
    CT_TClientState State = CT_TClientState::Disconnected;
    bool MasterAccountSwitch = false;
};
