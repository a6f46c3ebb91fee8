#pragma once
// What the signalling link and the server-message dispatcher ask of the main window, answered
// by the window: the client state it keeps and shows, its threads, the labels and notices. Parts
// whose bodies belong to later pages (account labels, address-book list, the server's update and
// uninstall commands) log and do nothing until those pages exist. Main thread only.

#include "server/server_hub_window.h"
#include "server/server_messages_window.h"

#include <functional>

struct PrimaryFormServerPortsCalls {
    std::function<void(CT_TClientState)> showState;
    // Why the link does not come up; empty: nothing shown.
    std::function<void(TLinkProblem)> showLinkProblem{};
    std::function<bool()> closing;
    std::function<void()> stopAllThreads;
    std::function<void()> simulateMouseActivity;
    // DisconnectControl for every connected controller; empty: nothing.
    std::function<void(CT_TReasonsToDisconnect)> closeAllControls{};
    // The answer to the announced account beside the settings' accounts combo; empty: logged only.
    std::function<void(const QString&)> showAccountVerified{};
    // The settings' operator-account switch; empty: off.
    std::function<bool()> useMasterAccountSwitch{};
    // The account labels, the identifier and password, the recording settings; empty: nothing.
    std::function<void()> refreshAccountAndLabels{};
};

class PrimaryFormServerPorts final : public IServerHubWindow, public IServerMessagesWindow {
public:
    explicit PrimaryFormServerPorts(PrimaryFormServerPortsCalls Calls) : FCalls(std::move(Calls)) {}

    // Both interfaces
    void updateAppState(CT_TClientState state) override;

    // IServerHubWindow
    TUserFinality action() const override;
    void ResetOperatorInfo() override;
    void TextForLabelsAccount() override {}
    void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason) override;
    void StopAllThreads() override;
    void SimulateMouseActivity() override;
    void showLinkProblem(TLinkProblem problem) override;

    // IServerMessagesWindow
    void ShowAccountVerified(const QString& state) override;
    bool useMasterAccountSwitch() const override;
    void populateScrollBoxAddressBookRelation() override {}
    void refreshAccountAndLabels() override;
    void trayBalloon(const QString& title, const QString& text) override;
    void addedToBook(const QString& idRemote) override;
    void addToBookFailed(const QString& idRemote) override;
    void disconnectViewersOnNotice() override;
    void runServerCommand(const QString& verb) override;

private:
    PrimaryFormServerPortsCalls FCalls;
};
