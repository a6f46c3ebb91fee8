#pragma once
// Asking the user for an account's credentials, and checking whether they open an
// administrator's account (the restart as an administrator).

#include "platform/user_rights.h"

#include <QString>
#include <cstdint>

// Stands for the logon token: the account the check accepted.
struct TUserToken {
    QString UserName;
    uint32_t UserId = 0;
    bool Valid = false;
};

// Shows the credentials prompt (CredentialsPrompt) with Caption and Message. True with User,
// Password and Domain filled ("domain\user" typed comes back split); false on an error or a
// cancel, logged forced with the error's name. The prompt's own copy is wiped before returning.
bool WF_LogonUser(const QString& Caption, const QString& Message, QString& User, QString& Password, QString& Domain);

// 0 the account is an administrator's, 1 it is not, 2 the logon failed. Domain may be empty, "."
// or this computer's name (local accounts only). Token holds the account on 0 and 1.
int32_t WF_GetTokenIfUserIsAdmin(const QString& User, const QString& Password, const QString& Domain, TUserToken& Token);
int32_t WF_GetTokenIfUserIsAdmin(const IUserRights& Rights, const QString& User, const QString& Password,
                                 const QString& Domain, TUserToken& Token);
