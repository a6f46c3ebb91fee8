#pragma once
// The operator-account functions: the account test against the web service (with the second
// factor when the account asks for one), the address-book token kept under scope "A" of the
// machine-wide token store, its renewal, the common account check of the login box and the
// account dialog, and the saved accounts of the user database (M_ACCOUNTS, CurrentMA).
//
// Every web call runs on a TRestThread of its own while the calling thread keeps its events
// running. Threads: main thread only (they may show the verification-code dialog and use the
// window's database connections, GV_UserDB and GV_SystemDB).

#include "mainform/main_form_lifetime.h"

#include <QString>

struct CT_TOperatorInfo;
class IStatusRole;

// The scope of the address-book token in the token store.
inline const QString kAddressBookTokenScope = QStringLiteral("A");

// MAF_TestMasterAccount's results besides the server's status code (200 = accepted).
enum : int {
    kAccountTestFailed = -1,        // exception, or an answer that accepted without a token
    kAccountTestWrongCode = -2,     // the verification code was refused
    kAccountTestCodeCancelled = -3  // the verification-code dialog was cancelled or left empty
};

// MAF_CheckAccount's codes.
enum class AccountCheck : int {
    Accepted = 0,
    WrongCode = 1,
    NoSuchAccount = 2,  // 404: no such account or a wrong password
    ServerUnusable = 3,
    CodeCancelled = 4,
    NotConnected = 5,  // the signalling link is down: nothing was sent
};

// Logs in with the user name and the machine-key-encrypted password. 200 only when the login
// was accepted with a token (the token is then stored under scope "A" and the operator session
// filled); the server's other status codes as they came; see the enum above for the rest.
int MAF_TestMasterAccount(const QString& UserName, const QString& EncryptedPassword);
// Logs in with the verification code and the second-factor cookie pair of the last account
// test; true when accepted with a token, which becomes the cached web-API token.
bool MAF_InvokeApiTokenOtpLogin(const QString& Code);
// Stores `Token` (empty: the cached token and its validity) under the operator's lower-cased
// user name and scope "A" when it differs from the stored one and Validity > 0; with Publish the
// stored token becomes the cached one and `Operator` the operator session. The same token again
// only logs "same token".
void MAF_manageTokenForAddressBook(QString Token, int Validity, const CT_TOperatorInfo& Operator, bool Publish);
// The address-book loaders' second factor: asks for the code and logs in with it.
bool MAF_Manage2FAForAddressBook(const QString& CookieName, const QString& CookieValue);
// True when the cached token may be used: nobody logged in, young enough, or renewed.
bool MAF_CheckTokenExpiry();
// Logs in again with CurrentMA; true only when that login was accepted with a token.
bool MAF_RenewToken();
// The login box's and the account dialog's check: see AccountCheck. `Window` gives the state of
// the signalling link; with no window the result is ServerUnusable.
AccountCheck MAF_CheckAccount(const MainFormHandle<IStatusRole>& Window, const QString& UserName,
                              const QString& Password, bool Encrypted);
// Saves the account in M_ACCOUNTS (the row of the same user name in any letter case replaced,
// else appended; the password escaped) and makes it CurrentMA. False when the user database is
// not connected or the write failed.
bool MAF_SaveAccount(const QString& UserName, const QString& Password, bool Encrypted);

// The second-factor cookie pair kept between the account test and the code login. Main thread.
QString MAF_CookieName();
QString MAF_CookieValue();
