#pragma once
// Where the identity and the host passwords are kept: the machine database, the session user's
// database, the two facts that choose between them, and the program folder that may still hold
// the earlier access-account file.
//
// The choice, per value: the identifier, the remote GUID and `is_onbook` belong to the user's
// database in a multi-user remote session; the custom password (when written) and the kept
// automatic password belong to it in multi-user mode; everything else belongs to the machine
// database.
//
// Threads: an instance is used by one thread. A connection that is null reads as empty and
// refuses writes.

#include <QString>
#include <memory>

class TDBUser;

class IdentityStores {
public:
    struct Placement {
        bool MultiUser = false;      // the program runs with "-MULTIUSER"
        bool RemoteSession = false;  // the program serves a remote session
    };

    // Borrows both connections; the caller keeps them open while the instance is used.
    IdentityStores(TDBUser* Machine, TDBUser* User, Placement Where, QString ProgramFolder);
    ~IdentityStores();
    IdentityStores(IdentityStores&&) noexcept;
    IdentityStores& operator=(IdentityStores&&) noexcept;

    // The program's stores: on the main thread its two connections (GV_SystemDB, GV_UserDB); on
    // any other thread connections of the calling thread's own to the same two files. The
    // placement comes from the program-wide multi-user flag and the remote-session test.
    static IdentityStores forCallingThread();

    TDBUser* machine() const { return FMachine; }
    // The user's database in a multi-user remote session, else the machine database.
    TDBUser* sessionScoped() const;
    // The user's database in multi-user mode, else the machine database.
    TDBUser* multiUserScoped() const;
    bool multiUserRemoteSession() const { return FWhere.MultiUser && FWhere.RemoteSession; }
    // Ends with a separator.
    const QString& programFolder() const { return FProgramFolder; }

private:
    struct OwnConnections;

    TDBUser* FMachine;
    TDBUser* FUser;
    Placement FWhere;
    QString FProgramFolder;
    std::unique_ptr<OwnConnections> FOwn;  // only for a thread other than the main thread
};

// The text value of Key; empty when absent or when there is no connection.
QString ReadConfigText(TDBUser* Store, const QString& Key);
// Stores the text value; false when there is no connection or storing failed (logged).
bool StoreConfigText(TDBUser* Store, const QString& Key, const QString& Value);
