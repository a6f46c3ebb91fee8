#pragma once
// The operator accounts saved in the user database: one M_ACCOUNTS row per account ("user=" +
// the machine-key-encrypted password, IniEscape'd), the account in use in CurrentMA ("user|" +
// encrypted password, not escaped), and the session-only account of a login made without
// "Keep me logged in". Rows are matched by user name without regard to letter case.
//
// Threads: main thread (the window's user database, GV_UserDB).

#include <QString>
#include <QStringList>

class QComboBox;

struct CurrentAccount {
    QString user;
    QString encryptedPassword;
};

// "user|encrypted password", as CurrentMA and the combo's entries hold an account.
QString JoinAccount(const QString& User, const QString& EncryptedPassword);
CurrentAccount SplitAccount(const QString& Joined);

// CurrentMA; empty when none or without a user database.
CurrentAccount ReadCurrentMA();

// The rows of M_ACCOUNTS in the order they were saved.
QStringList SavedAccountRows();
// The user name of a row (the text before the first "="), and its encrypted password unescaped.
QString RowUserName(const QString& Row);
QString RowEncryptedPassword(const QString& Row);

// Replaces the row of the same user name (any letter case) or appends one, rewrites the key
// whole and sets CurrentMA. False without a user database or when a write failed.
bool SaveAccountRow(const QString& User, const QString& EncryptedPassword);
// Removes the row of that user name. With no row left the key, MasterAccountUsername,
// MasterAccountPassword and CurrentMA are cleared and the result is true in `LastGone`.
bool RemoveAccountRow(const QString& User, bool& LastGone);

// The session-only account (_tempCurrentMA): "user|encrypted password" or empty.
QString TempCurrentMA();
void SetTempCurrentMA(const QString& Joined);

// RiempiComboboxAccounts: one entry per saved account (caption the user name, data "user|"
// + encrypted password); the first selected, then the one equal to CurrentMA when KeepSelection.
// Clears the session-only account.
void RiempiComboboxAccounts(QComboBox* Combo, bool KeepSelection);
