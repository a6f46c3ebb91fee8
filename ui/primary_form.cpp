#include "ui/primary_form.h"

#include "foundation/program_log.h"

TPrimaryForm::TPrimaryForm(QWidget* parent) : QMainWindow(parent), FWidgets(PrimaryFormWidgets::build(*this)) {
    setObjectName(QStringLiteral("PrimaryForm"));
    resize(kDesignWidth, kDesignHeight);
}

// Handles find no window from here on; calls other threads have in progress end first.
TPrimaryForm::~TPrimaryForm() { FLifetime.end(); }

void TPrimaryForm::SendToSocketServer(const QString& msg) {
    if (FServerHalf)
        FServerHalf->SendToSocketServer(msg);
}

bool TPrimaryForm::DisconnectFromGateway(CT_TReasonsToDisconnect reason) {
    if (FServerHalf)
        return FServerHalf->DisconnectFromGateway(reason);
    GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: no signalling link"), false);
    return true;
}

void TPrimaryForm::ResetIDList() { IDLIst = QStringList(); }

void TPrimaryForm::SetIdList(QStringList Value) { IDLIst = std::move(Value); }
