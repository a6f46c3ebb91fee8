#pragma once
// The frames the program sends the signalling service about itself: "login" on every connection,
// "updatedisplaysettings", "updatelogin1" and the address-book requests. Each is built from one
// snapshot of facts, so that tests can build the frame of a fixture computer; the Current…
// functions take the snapshot from the program-wide values. Any thread.

#include <QString>
#include <QStringList>
#include <cstdint>

// The operator account the frames carry: user, clear password and the user's scope-"S" token.
struct OperatorAccount {
    QString user;
    QString password;
    QString token;
};

struct LoginFrameFacts {
    QString idRemote;
    QString accessPassword;
    QString userName;
    QString country;
    QString language;
    QString ipAddressLan;
    QString osVersionNumber;
    QString osVersionFull;
    QString computerName;
    QString computerDescr;
    QString organizationName;
    QString versionRemote;
    bool service = false;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    OperatorAccount account;
    QString deviceGuid;
    QString remoteGuid;
    int64_t pcRam = 0;
    QString pcCpu;
    int32_t numMonitor = 0;
    bool allowOnlyViewing = false;
    bool notAllowAddAddressBook = false;
    int32_t activeMonitor = 0;
    QStringList macAddresses;
    bool betaChannel = false;
    bool isRebranded = false;
};

// "login" (plain writer).
QString CrateJoinMessageStr(const LoginFrameFacts& facts);
// "updatedisplaysettings" (plain writer).
QString UpdateDisplaySettingsFrame(const LoginFrameFacts& facts);
// "updatelogin1" (ASCII writer).
QString UpdateLogin1Frame(const LoginFrameFacts& facts);

struct AddToBookRequest {
    QString idRemote;       // own identifier ("addtobook") or the book's account ("autoaddtobook")
    QString idTarget;
    QString passwordTarget;
    QString idGroup;        // "addtobook" only; left out when empty
};
// "addtobook"; "hashed_password" says whether the password is already a SHA-256 digest.
QString AddToBookFrame(const AddToBookRequest& request);
QString AutoAddToBookFrame(const AddToBookRequest& request);
// "remfrombook": own identifier, own remote GUID, the book's account.
QString RemFromBookFrame(const QString& idRemote, const QString& remoteGuid, const QString& idLicense);

// The snapshot of this process's facts; `userName` empty means the session's user.
LoginFrameFacts CurrentLoginFacts(const QString& userName, const OperatorAccount& account);
