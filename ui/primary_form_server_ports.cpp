#include "ui/primary_form_server_ports.h"

#include "companions/tray_messages.h"
#include "foundation/program_log.h"
#include "server/server_messages.h"

namespace {
void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TPrimaryForm]") + text, false); }
}  // namespace

void PrimaryFormServerPorts::updateAppState(CT_TClientState state) {
    if (FCalls.showState)
        FCalls.showState(state);
}

void PrimaryFormServerPorts::showLinkProblem(TLinkProblem problem) {
    if (FCalls.showLinkProblem)
        FCalls.showLinkProblem(problem);
}

TUserFinality PrimaryFormServerPorts::action() const {
    return FCalls.closing && FCalls.closing() ? TUserFinality::ufClose : TUserFinality::ufOpen;
}

void PrimaryFormServerPorts::ResetOperatorInfo() { ServerMessages::ResetOperatorInfo(); }

// Every connected controller hears the close code of the reason and its call ends (the window).
void PrimaryFormServerPorts::CloseAllConrtolConnection(CT_TReasonsToDisconnect reason) {
    Log(QStringLiteral("[CloseAllConrtolConnection] reason ") + QString::number(int(reason)));
    if (FCalls.closeAllControls)
        FCalls.closeAllControls(reason);
}

void PrimaryFormServerPorts::StopAllThreads() {
    if (FCalls.stopAllThreads)
        FCalls.stopAllThreads();
}

void PrimaryFormServerPorts::SimulateMouseActivity() {
    if (FCalls.simulateMouseActivity)
        FCalls.simulateMouseActivity();
}

void PrimaryFormServerPorts::ShowAccountVerified(const QString& state) {
    Log(QStringLiteral("[ShowAccountVerified] ") + state);
    if (FCalls.showAccountVerified)
        FCalls.showAccountVerified(state);
}

bool PrimaryFormServerPorts::useMasterAccountSwitch() const {
    return FCalls.useMasterAccountSwitch && FCalls.useMasterAccountSwitch();
}

void PrimaryFormServerPorts::refreshAccountAndLabels() {
    if (FCalls.refreshAccountAndLabels)
        FCalls.refreshAccountAndLabels();
}

void PrimaryFormServerPorts::trayBalloon(const QString& title, const QString& text) {
    GF_ShowTrayIconBalloon(title, text, -1, QStringLiteral("bi_info"));
}

void PrimaryFormServerPorts::addedToBook(const QString& idRemote) { Log(QStringLiteral("[addedToBook] ") + idRemote); }

void PrimaryFormServerPorts::addToBookFailed(const QString& idRemote) {
    Log(QStringLiteral("[addToBookFailed] ") + idRemote);
}

void PrimaryFormServerPorts::disconnectViewersOnNotice() { Log(QStringLiteral("[disconnectViewersOnNotice]")); }

void PrimaryFormServerPorts::runServerCommand(const QString& verb) { Log(QStringLiteral("[runServerCommand] ") + verb); }
