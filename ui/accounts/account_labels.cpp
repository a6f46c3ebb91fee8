#include "ui/accounts/account_labels.h"

#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/update_check.h"
#include "ui/accounts/saved_accounts.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

namespace {

QString JoinedNames(const CT_TOperatorInfo& Operator) {
    return Operator.firstname != Operator.lastname ? Operator.firstname + QLatin1Char(' ') + Operator.lastname
                                                   : Operator.firstname;
}

int Scaled(const QWidget* Widget, int Pixels) { return Pixels * Widget->logicalDpiX() / 96; }

}  // namespace

AccountLabelTexts AccountLabelTextsFor(const AccountLabelFacts& Facts) {
    const CT_TOperatorInfo& op = Facts.operatorInfo;
    AccountLabelTexts texts;
    texts.loggedIn = !op.sOperatorRole.isEmpty() && Facts.accountSet;
    if (texts.loggedIn) {
        const QString role = LF_TradStr(op.sOperatorRole == QLatin1String("Admin") ? QStringLiteral("Administrator")
                                                                                    : QStringLiteral("Operator"));
        texts.connectedUser =
            JoinedNames(op) + QStringLiteral(" (") + op.ma_username + QLatin1Char('/') + role + QStringLiteral(") ");
        texts.glyphHint = texts.connectedUser;
        texts.accountName = op.username + QStringLiteral(" / ") + op.sOperatorRole;
        texts.fullName = JoinedNames(op);
        return texts;
    }
    texts.accountName = QStringLiteral(" <no account set> ");
    texts.fullName = QStringLiteral(" -- ");
    texts.glyphHint = LF_TradStr(QStringLiteral("Login"));
    texts.connectedUserHint = texts.glyphHint;
    texts.connectedUser = LF_TradStr(QStringLiteral("Not logged in"));
    if (Facts.rebranded) {
        if (!Facts.rebrandedCompanyName.isEmpty())
            texts.connectedUser = Facts.rebrandedAppName + QStringLiteral(" - ") + Facts.rebrandedCompanyName;
    } else if (!Facts.clientAccounts.isEmpty()) {
        texts.connectedUser = LF_TradStr(QStringLiteral("Client account: ")) + Facts.clientAccounts.join(QLatin1Char(','));
    }
    return texts;
}

std::optional<UpdateButtonText> UpdateButtonTextFor(bool NewVersion, bool Rebranded, int Priority) {
    if (!NewVersion)
        return std::nullopt;
    if (Rebranded)
        return UpdateButtonText{
            LF_TradStr(QStringLiteral("Rebuild client")),
            LF_TradStr(QStringLiteral("You will need to rebuild the rebranded version to update the client"))};
    if (Priority == 0)
        return UpdateButtonText{LF_TradStr(QStringLiteral("New version")), LF_TradStr(QStringLiteral("New version available"))};
    if (Priority == 1)
        return UpdateButtonText{LF_TradStr(QStringLiteral("New version")), LF_TradStr(QStringLiteral("New version required"))};
    return std::nullopt;
}

AccountLabelFacts CurrentAccountLabelFacts() {
    AccountLabelFacts facts;
    facts.operatorInfo = GV_OperatorInfo.get();
    facts.accountSet = !ReadCurrentMA().user.isEmpty() || !TempCurrentMA().isEmpty();
    facts.rebranded = GV_bIsRebranded.load();
    if (facts.rebranded) {
        facts.rebrandedAppName = GF_GetRebrandingAppName();
        facts.rebrandedCompanyName = GF_GetRebrandingCompanyName();
    }
    if (TDBUser* user = GV_UserDB.load())
        for (const QString& row : user->GetConfigValueSList(QStringLiteral("C_ACCOUNTS")))
            facts.clientAccounts.append(RowUserName(row));
    return facts;
}

std::optional<UpdateButtonText> CurrentUpdateButtonText() {
    return UpdateButtonTextFor(GF_IsNewVersionAvailable(), GV_bIsRebranded.load(), GV_LatestVersion.get().Priority);
}

AccountLabels::AccountLabels(AccountLabelWidgets Widgets, AccountLabelSources Sources)
    : W(std::move(Widgets)), FSources(std::move(Sources)), FContext(std::make_unique<QObject>()) {}

void AccountLabels::TextForLabelsAccount(const QString& Origin) {
    // The widgets are read on the main thread only, the visibility included.
    if (QThread::currentThread() != FContext->thread()) {
        QMetaObject::invokeMethod(FContext.get(), [this, Origin] { TextForLabelsAccount(Origin); }, Qt::QueuedConnection);
        return;
    }
    if (FSources.trayMenu)
        FSources.trayMenu();
    if (W.window && !W.window->isVisible()) {
        FDeferred = true;
        return;
    }
    try {
        Refresh(Origin);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.TextForLabelsAccount] EX ") + CurrentExceptionText(), true);
    }
    FDeferred = false;
}

void AccountLabels::Refresh(const QString& Origin) {
    if (Origin.isEmpty() && FSources.rightsCheck)
        FSources.rightsCheck();
    if (FSources.updateButton)
        if (const std::optional<UpdateButtonText> button = FSources.updateButton())
            SetUpdateButtonText(button->caption, button->hint);
    Apply(AccountLabelTextsFor(FSources.facts ? FSources.facts() : AccountLabelFacts{}));
}

void AccountLabels::Apply(const AccountLabelTexts& Texts) {
    if (W.scGPCharGlyphButton_Anonymous) {
        W.scGPCharGlyphButton_Anonymous->setMenu(Texts.loggedIn ? W.PopupMenu_AccountAction.data() : nullptr);
        W.scGPCharGlyphButton_Anonymous->setToolTip(Texts.glyphHint);
    }
    if (W.promotionToggle)
        W.promotionToggle->setEnabled(Texts.loggedIn);
    if (W.scGPLabel_UtenteConnesso) {
        W.scGPLabel_UtenteConnesso->setText(Texts.connectedUser);
        W.scGPLabel_UtenteConnesso->setToolTip(Texts.connectedUserHint);
        W.scGPLabel_UtenteConnesso->setWordWrap(false);
    }
    if (W.scGPLabel_AccountName)
        W.scGPLabel_AccountName->setText(Texts.accountName);
    if (W.scGPLabel_FullName)
        W.scGPLabel_FullName->setText(Texts.fullName);
}

void AccountLabels::SetUpdateButtonText(const QString& Caption, const QString& Hint) {
    QPushButton* button = W.scGPButton_DoUpdate;
    if (!button)
        return;
    if (Caption.isEmpty()) {
        button->hide();
        return;
    }
    button->setText(Caption);
    button->setToolTip(Hint);
    button->setFixedWidth(Scaled(button, button->fontMetrics().horizontalAdvance(Caption) + 70));
    if (!GV_bIsRebranded.load() && !GF_GetRebrandingRO())
        button->show();
}
