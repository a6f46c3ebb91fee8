// The main window as an outgoing connection sees it.

#include "ui/primary_form_outgoing.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/verification_code_prompt.h"
#include "ui/connection_progress_form.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/message_functions.h"
#include "ui/primary_form_widgets.h"
#include "ui/request_password_form.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kFailureCloseMs = 10000;
// The error colour $000C43F4 of the form's palette (BGR): red F4, green 43, blue 0C.
const QString kErrorPrompt = QStringLiteral("QLineEdit { color: #F4430C; }");

void SetPrompt(QLineEdit* box, const QString& text, bool error) {
    box->setPlaceholderText(LF_TradStr(text));
    box->setStyleSheet(error ? kErrorPrompt : QString());
}

}  // namespace

PrimaryFormOutgoingWindow::PrimaryFormOutgoingWindow(PrimaryFormOutgoingParts parts)
    : FParts(std::move(parts)), FSync(std::make_unique<MainThreadSyncCalls>()) {}

PrimaryFormOutgoingWindow::~PrimaryFormOutgoingWindow() {
    if (FBusy)
        QApplication::restoreOverrideCursor();
}

void PrimaryFormOutgoingWindow::OnMainThread(const std::function<void()>& work) {
    FSync->RunAndWait(work, FParts.windowAlive);
}

// Renewing an operator's token belongs to the account login, which is not here: an operator
// token that has run out is refused by the web API, and the attempt reports that.
bool PrimaryFormOutgoingWindow::CheckTokenExpiry() { return MAF_CheckTokenExpiry(); }

bool PrimaryFormOutgoingWindow::IsControllingThisComputer(const QString& id) {
    return FParts.isControllingThisComputer && FParts.isControllingThisComputer(id);
}

QString PrimaryFormOutgoingWindow::HomeIdText() { return FParts.widgets->ed_IDTargetHost->text(); }
QString PrimaryFormOutgoingWindow::HomePasswordText() { return FParts.widgets->scGPPasswordEdit_HomeConnect->text(); }
void PrimaryFormOutgoingWindow::ClearHomePassword() { FParts.widgets->scGPPasswordEdit_HomeConnect->clear(); }
void PrimaryFormOutgoingWindow::SetHomeId(const QString& text) { FParts.widgets->ed_IDTargetHost->setText(text); }
void PrimaryFormOutgoingWindow::ClearHomeId() { FParts.widgets->ed_IDTargetHost->clear(); }
void PrimaryFormOutgoingWindow::FocusHomePassword() { FParts.widgets->scGPPasswordEdit_HomeConnect->setFocus(); }

void PrimaryFormOutgoingWindow::SetHomeIdPrompt(const QString& text, bool error) {
    SetPrompt(FParts.widgets->ed_IDTargetHost, text, error);
}

void PrimaryFormOutgoingWindow::SetHomePasswordPrompt(const QString& text, bool error) {
    SetPrompt(FParts.widgets->scGPPasswordEdit_HomeConnect, text, error);
}

void PrimaryFormOutgoingWindow::SetHomeErrorLabel(const QString& text) {
    FParts.widgets->scGPLabel_WrongIdFormat->setText(LF_TradStr(text));
    FParts.widgets->scGPLabel_WrongIdFormat->setVisible(!text.isEmpty());
}

void PrimaryFormOutgoingWindow::ShowWarning(const QString& text, int closeAfterMs) {
    MU_ShowWarning(QStringLiteral("Warning"), text, {}, closeAfterMs);
}

std::optional<QString> PrimaryFormOutgoingWindow::AskHostPassword() {
    TFRM_REQUEST_PASSWORD dialog(FParts.owner);
    dialog.exec();
    if (dialog._pwd.isEmpty())
        return std::nullopt;
    return dialog._pwd;
}

std::optional<QString> PrimaryFormOutgoingWindow::AskVerificationCode(bool previousInvalid) {
    // The dialog shows its "invalid code" mark from the attempt's record, which the caller cleared.
    if (previousInvalid)
        GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.PrevErrorType = QStringLiteral("MFA_INVALID"); });
    return ::AskVerificationCode();
}

void PrimaryFormOutgoingWindow::SetBusyCursor(bool busy) {
    if (busy == FBusy)
        return;
    FBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// The attempt's thread is already running: a close it asked for before the dialog opened means
// the attempt has ended, and no dialog is shown.
void PrimaryFormOutgoingWindow::RunProgressDialog(const QString& hostId) {
    if (FCloseBeforeOpen) {
        FCloseBeforeOpen = false;
        return;
    }
    TFMessageConnectionInProgress dialog(FParts.owner, hostId, [this] {
        if (FParts.abortAttempt)
            FParts.abortAttempt();
    });
    FProgress = &dialog;
    dialog.exec();
    FProgress = nullptr;
}

void PrimaryFormOutgoingWindow::CloseProgressDialog() {
    OnMainThread([this] {
        if (FProgress)
            FProgress->close();
        else
            FCloseBeforeOpen = true;
    });
}

void PrimaryFormOutgoingWindow::ShowConnectionFailure(const QString& text) {
    OnMainThread([text] { MU_ShowWarning(QStringLiteral("Warning"), text, {}, kFailureCloseMs); });
}
