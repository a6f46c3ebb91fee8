#include "ui/accounts/manage_accounts_form.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/form_translation.h"
#include "ui/message_functions.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kActionTitle = QStringLiteral("User action required");

// The dialog while it exists; main thread only.
QPointer<TManageMOAccounts> FOpenDialog;

QPushButton* Button(QWidget* Parent, const char* Name, const char* Caption) {
    auto* button = new QPushButton(QString::fromLatin1(Caption), Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setAutoDefault(false);
    return button;
}

// The account in use as a row of the list compares: "user=" + encrypted password, unescaped.
QString CurrentAccountRow() {
    const CurrentAccount current = ReadCurrentMA();
    return current.user + QLatin1Char('=') + current.encryptedPassword;
}

QString Unescaped(const QString& Row) { return RowUserName(Row) + QLatin1Char('=') + RowEncryptedPassword(Row); }

}  // namespace

TManageMOAccounts::TManageMOAccounts(QWidget* Owner, ManageAccountsParts Parts, int Copy)
    : TBorderlessDialog(Owner,
                        Copy >= 1 && Copy <= 5 ? QStringLiteral("ManageMOAccounts_%1").arg(Copy)
                                               : QStringLiteral("ManageMOAccounts"),
                        QSize(460, 320), QStringLiteral("CloseButton_MACC")),
      FParts(std::move(Parts)) {
    setWindowTitle(QStringLiteral("Manage accounts"));
    SetTitleText(QStringLiteral("Manage accounts"));
    lstAccounts = new QListWidget(this);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    lstAccounts->setViewMode(QListView::ListMode);
    scGPButton_AddAccount = Button(this, "scGPButton_AddAccount", "Add");
    scGPButton_ModAccount = Button(this, "scGPButton_ModAccount", "Modify");
    scGPButton_RemoveAccount = Button(this, "scGPButton_RemoveAccount", "Delete");
    scGPButton_Close = Button(this, "scGPButton_Close", "Close");

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 8, 16, 12);
    for (QPushButton* button : {scGPButton_AddAccount, scGPButton_ModAccount, scGPButton_RemoveAccount})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(scGPButton_Close);
    BodyLayout()->addWidget(lstAccounts, 1);
    BodyLayout()->addLayout(buttons);

    connect(scGPButton_AddAccount, &QPushButton::clicked, this, [this] { OpenAccountDialog(QString()); });
    connect(scGPButton_ModAccount, &QPushButton::clicked, this, [this] {
        if (const QString row = SelectedRow(); !row.isEmpty())
            OpenAccountDialog(row);
    });
    connect(scGPButton_RemoveAccount, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(scGPButton_Close, &QPushButton::clicked, this, [this] { CloseDialog(); });

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

void TManageMOAccounts::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    FillList();
}

void TManageMOAccounts::FillList() {
    // A connection lost since the start is opened again before the list is read.
    if (TDBUser* user = GV_UserDB.load(); user && !user->Connected())
        user->ConnectDB();
    lstAccounts->clear();
    for (const QString& row : SavedAccountRows()) {
        auto* item = new QListWidgetItem(RowUserName(row), lstAccounts);
        item->setData(Qt::UserRole, row);
    }
}

QString TManageMOAccounts::SelectedRow() {
    if (lstAccounts->selectedItems().isEmpty() && lstAccounts->count() == 1)
        lstAccounts->item(0)->setSelected(true);
    const QList<QListWidgetItem*> selected = lstAccounts->selectedItems();
    if (selected.isEmpty()) {
        MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("No account selected"));
        return {};
    }
    return selected.first()->data(Qt::UserRole).toString();
}

void TManageMOAccounts::OpenAccountDialog(const QString& Row) {
    TInsertNewAccount dialog(this, FParts.account);
    dialog.SetWinAccountInModifica(Row);
    dialog.exec();
    FillList();
}

void TManageMOAccounts::DeleteSelected() {
    const QString row = SelectedRow();
    if (row.isEmpty())
        return;
    const bool inUse = Unescaped(row) == CurrentAccountRow();
    const QString question = inUse ? QStringLiteral("This is the currently logged in account, delete it anyway ?")
                                   : QStringLiteral("Delete selected account ?");
    if (MU_AskConfirm(kActionTitle, question) != 1)
        return;
    bool lastGone = false;
    RemoveAccountRow(RowUserName(row), lastGone);
    if (lastGone && FParts.lastAccountGone)
        FParts.lastAccountGone();
    if (inUse && FParts.refillSettingsAccounts)
        FParts.refillSettingsAccounts(lstAccounts->count() <= 1);
    FillList();
}

void TManageMOAccounts::CloseDialog() {
    if (FParts.refillSettingsAccounts)
        FParts.refillSettingsAccounts(lstAccounts->count() == 0);
    done(1);
}

void TManageMOAccounts::CloseButtonClicked() { CloseDialog(); }

void ShowManageAccounts(QWidget* Owner, const ManageAccountsParts& Parts) {
    delete FOpenDialog.data();
    auto* dialog = new TManageMOAccounts(Owner, Parts);
    FOpenDialog = dialog;
    dialog->exec();
    delete dialog;
}
