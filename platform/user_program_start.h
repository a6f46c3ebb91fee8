#pragma once
// Starting a program as another local account, as a Windows secondary logon does: the account's
// password is checked, then the program runs with that account's identity and environment.

#include "platform/process_spawner.h"
#include "platform/user_account.h"

#include <QString>
#include <QStringList>

struct UserProgramStart {
    QString program;             // path of the executable
    QStringList arguments;
    QString workingFolder;       // empty: the account's home (or "/" when it has none)
    QStringList addedEnvironment;  // NAME=VALUE entries added to the account's own environment
};

// The environment a program started for an account gets from the account alone: HOME, USER,
// LOGNAME, SHELL and a default PATH.
QStringList AccountEnvironment(const UserAccount& account);

// Checks the password (PAM as root; su on a pseudo-terminal otherwise), then starts the program
// as that account: as root through the spawner (the account's groups and ids, its environment);
// otherwise through su (a login shell of the account, the program in a session of its own).
// Errors are Windows-numbered: 1326 for an unknown account or a wrong password, 2 when the
// program does not exist, 5 when it may not be run. Blocks while the check runs. Any thread.
ChildStarted StartProgramAsUser(const QString& userName, const QString& password, const UserProgramStart& start);
