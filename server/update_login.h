#pragma once
// The operator account the signalling frames announce, and "updatelogin1", which the settings,
// home and account pages send whenever the account changes.
//
// Threads: main thread (the window's database connections).

#include "server/login_frames.h"

#include <QString>

class IRemoteMainForm;
class TDBUser;

struct CurrentAccountSources {
    // The window's session-only account ("user|encrypted password"); preferred to CurrentMA.
    QString tempCurrentMA;
    TDBUser* userDB = nullptr;     // holds CurrentMA
    TDBUser* machineDB = nullptr;  // holds the tokens
};

// GetCurrentMasterAccount: the session-only account, else CurrentMA; the password decrypted with
// the machine-bound pass phrase (empty when it does not decrypt), the token the user's scope-"S"
// one. The program-wide operator user becomes the account's user. Without an account all three
// are empty.
OperatorAccount GetCurrentMasterAccount(const CurrentAccountSources& sources);

// Clears the operator user and token, reads the account and sends "updatelogin1" through `hub`.
void UpdateLogin(IRemoteMainForm& hub, const CurrentAccountSources& sources);

// The login frame the link sends on connect, for the Windows user name it is given.
QString LoginFrameForConnect(const QString& userName, const CurrentAccountSources& sources);
