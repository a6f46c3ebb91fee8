#include "ui/accounts/saved_accounts.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/ini_escape.h"

#include <QComboBox>

namespace {

const QString kAccountsKey = QStringLiteral("M_ACCOUNTS");
const QString kCurrentKey = QStringLiteral("CurrentMA");
const QString kBar = QStringLiteral("|");

// The session-only account; main thread only.
QString FTempCurrentMA;

int RowOf(const QStringList& Rows, const QString& User) {
    for (int i = 0; i < Rows.size(); ++i)
        if (RowUserName(Rows[i]).compare(User, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool RewriteRows(TDBUser& Database, const QStringList& Rows) {
    QList<TDBUser::Configs> configs;
    for (const QString& row : Rows)
        configs.append({kAccountsKey, row, 0});
    return Database.updateMultipleRecord(configs);
}

}  // namespace

QString JoinAccount(const QString& User, const QString& EncryptedPassword) { return User + kBar + EncryptedPassword; }

CurrentAccount SplitAccount(const QString& Joined) {
    const qsizetype bar = Joined.indexOf(kBar);
    if (bar < 0)
        return {Joined, QString()};
    return {Joined.left(bar), Joined.mid(bar + 1)};
}

CurrentAccount ReadCurrentMA() {
    TDBUser* user = GV_UserDB.load();
    return user ? SplitAccount(user->GetConfigValueS(kCurrentKey)) : CurrentAccount{};
}

QStringList SavedAccountRows() {
    TDBUser* user = GV_UserDB.load();
    return user ? user->GetConfigValueSList(kAccountsKey) : QStringList{};
}

QString RowUserName(const QString& Row) { return Row.section(QLatin1Char('='), 0, 0); }

QString RowEncryptedPassword(const QString& Row) {
    const qsizetype equals = Row.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : IniUnescape(Row.mid(equals + 1));
}

bool SaveAccountRow(const QString& User, const QString& EncryptedPassword) {
    TDBUser* database = GV_UserDB.load();
    if (!database || !database->Connected())
        return false;
    QStringList rows = SavedAccountRows();
    const QString row = User + QLatin1Char('=') + IniEscape(EncryptedPassword);
    if (const int found = RowOf(rows, User); found >= 0)
        rows[found] = row;
    else
        rows.append(row);
    return RewriteRows(*database, rows) && database->SetConfigValue(kCurrentKey, JoinAccount(User, EncryptedPassword), 0);
}

bool RemoveAccountRow(const QString& User, bool& LastGone) {
    LastGone = false;
    TDBUser* database = GV_UserDB.load();
    if (!database || !database->Connected())
        return false;
    QStringList rows = SavedAccountRows();
    const int found = RowOf(rows, User);
    if (found < 0)
        return false;
    rows.removeAt(found);
    if (!rows.isEmpty())
        return RewriteRows(*database, rows);
    LastGone = true;
    bool cleared = database->DeleteAllRercordByKey(kAccountsKey);
    for (const char* key : {"MasterAccountUsername", "MasterAccountPassword", "CurrentMA"})
        cleared = database->SetConfigValue(QString::fromLatin1(key), QString(), 0) && cleared;
    return cleared;
}

QString TempCurrentMA() { return FTempCurrentMA; }
void SetTempCurrentMA(const QString& Joined) { FTempCurrentMA = Joined; }

void RiempiComboboxAccounts(QComboBox* Combo, bool KeepSelection) {
    // "-1" matches no entry: without KeepSelection the first entry stays selected.
    TDBUser* database = GV_UserDB.load();
    const QString wanted =
        KeepSelection && database ? database->GetConfigValueS(kCurrentKey) : QStringLiteral("-1");
    Combo->clear();
    for (const QString& row : SavedAccountRows())
        Combo->addItem(RowUserName(row), JoinAccount(RowUserName(row), RowEncryptedPassword(row)));
    Combo->setCurrentIndex(Combo->count() > 0 ? 0 : -1);
    FTempCurrentMA.clear();
    if (const int index = Combo->findData(wanted); index >= 0)
        Combo->setCurrentIndex(index);
}
