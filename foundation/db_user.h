#pragma once
// TDBUser: the program's only access to its local data. One instance holds one connection to one
// encrypted database file "zandrex_remote_db.s3db" (the machine-wide one in the program-data
// folder, or the session user's in the user folder); every SQL statement of the program is an
// operation of this class.
//
// Threads: an instance is used by one thread at a time. GV_SystemDB and GV_UserDB belong to the
// main thread; any other thread builds, opens and frees its own instance.
//
// Conventions of every operation: when the instance is not connected it does nothing and returns
// its empty result (empty text, 0, false, empty list). A database failure is caught inside the
// operation, logged under "[TDBUser.<operation>]" and turned into the empty result; nothing is
// thrown to the caller. Values always travel as bound parameters. Texts keep every Unicode
// character.

#include "foundation/custom_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class SqlCipherConnection;
class SqlCipherError;

class TDBUser {
public:
    // The database file's name inside its folder.
    static const QString DatabaseFileName;  // "zandrex_remote_db.s3db"

    // One row of the configuration store in memory (Key, SValue, NValue).
    struct Configs {
        QString Key;
        QString SValue;
        double NValue = 0;
    };

    // Prepares the file in folder Path (a separator is added when missing); does not connect.
    // The pass phrase is the folder's own (DatabaseKey::forFolder); without one the instance stays
    // unusable. A missing file becomes a new empty encrypted database (owned by the folder's owner
    // when a root process makes it in a user's folder); a database written without encryption, or
    // under the fixed pass phrase of earlier versions, is rewritten under the folder's pass phrase
    // with its rows kept (a new file of the folder's owner, mode 0600, takes its place); a file
    // that the key cannot open, or that is no
    // database, is moved aside as "zandrex_remote_db.s3db_" + yyyymmddhhnnss and replaced by a new
    // empty database. A file that is merely busy or unreadable is left alone. Other processes of
    // the program preparing the same folder wait for each other.
    explicit TDBUser(const QString& Path);
    // Disconnect, then frees everything.
    ~TDBUser();
    TDBUser(const TDBUser&) = delete;
    TDBUser& operator=(const TDBUser&) = delete;

    // The folder given at construction, ending with a separator.
    const QString _pathDB;

    // Connects and creates every missing table, index, column and default row. Empty on success,
    // else "TDBUser.ConnectDB - DB connection error " + message (nothing is logged here). When
    // the schema step failed, the connection stays open.
    QString ConnectDB();
    // Connects only; the schema is used as found. Empty on success, else
    // "TDBUser.ConnectDBNoCreate - DB connection error " + message.
    QString ConnectDBNoCreate();
    // Closes the connection if it is open; the instance may connect again.
    void Disconnect();
    bool Connected() const { return FConnected; }

    // --- Schema -------------------------------------------------------------------------------
    // True when the database has no table Configs yet, when the query fails or when not connected.
    bool CheckFirstInstallation();
    // True when the table exists and has a column of that name.
    bool CheckColumnExistsInTable(const QString& table, const QString& column);
    // Rebuilds History with its current definition (schema step 1), copying the rows by
    // position, in one transaction: true on success; any failure (for example a column count
    // that does not match) rolls everything back and gives false.
    bool UpgradeTables01();
    // The same for History_Control (schema step 2).
    bool UpgradeTables02();

    // --- Configuration store ------------------------------------------------------------------
    // SValue of the key's first row; empty when there is none or on failure (logged).
    QString GetConfigValueS(const QString& Key);
    // NValue of the key's first row; 0 when there is none or on failure (not logged).
    double GetConfigValueN(const QString& Key);
    // Updates every row of the key, or inserts one when there is none. True when stored; a failure
    // (a busy database included) is logged and gives false.
    bool SetConfigValue(const QString& Key, const QString& SValue, int NValue);
    // Every SValue of the key, in the engine's order; what was read before a failure (logged).
    QStringList GetConfigValueSList(const QString& Key);
    // Replaces all rows of one multi-valued key by the given entries, in one transaction: all or
    // nothing. The entries must carry one and the same key (false, unchanged, otherwise, and for
    // an empty list: DeleteAllRercordByKey stores an empty list). A failure rolls back, keeps the
    // key's former rows, is logged and gives false.
    bool updateMultipleRecord(const QList<Configs>& accounts);
    // Deletes every row of the key. True when done; a failure is logged and gives false.
    bool DeleteAllRercordByKey(const QString& key);

    // --- History of hosts controlled from here, controllers' actions here, aliases ------------
    // (user database; time stamps are "yyyymmddhhnnss" local time, passed already formatted)

    // What a host reported about itself when a controller session to it was registered.
    struct HistoryHostConnection {
        QString host_id;
        QString Host_computername;
        QString Host_computerdescr;
        QString Host_companyorganization;
        QString Host_password;
        QString Host_ip;
        QString Host_lanip;
        QString Host_language;
        QString Host_country;
        QString Host_osversion;
        QString Host_username;
        QString Host_versionremote;
        QString Host_screenw;
        QString Host_screenh;
        QString Last_connection_datetime;
        QString Last_connection_pid;
        int32_t Last_connection_duration = 0;
        QString mac_address;
    };
    // A screen of 24-bit pixels, red, green, blue, top row first; kept at its size.
    struct RgbScreenshot {
        const uint8_t* Screenshot = nullptr;
        int64_t buffer_length = 0;
        int32_t SCR_width = 0;
        int32_t SCR_Height = 0;
    };
    // A frame of 32-bit pixels, blue, green, red and an ignored byte, top row first, of
    // SCR_width x SCR_Height; scaled to the history thumbnail size.
    struct BgraScreenshot {
        const uint8_t* Screenshot = nullptr;
        int32_t SCR_width = 0;
        int32_t SCR_Height = 0;
    };
    // A controller's connection or disconnection on this computer.
    struct ControlAction {
        QString Control_id;
        QString Control_username;
        QString Control_computername;
        QString Control_computerdescr;
        QString Control_companyorganization;
        QString Control_ip;
        QString Control_lanip;
        QString Control_country;
        QString Control_versionremote;
        QString Action_datetime;
        QString Action_description;  // "CONNECT" or "DISCONNECT"
    };

    // Replaces the host's row (one per host) by a new one without a thumbnail; a failure is logged.
    void InsertHistoryHostConnection(const HistoryHostConnection& connection);
    void UpdateConnectionDuration(const QString& host_id, int32_t duration);
    // Stores the screen as the host's thumbnail (a 24-bit BMP file image) with SCR_width and
    // SCR_Height, and the duration when it is at least 1. False, the row unchanged, when the
    // pixels cannot be converted or the statement fails (logged).
    bool UpdateHystory(const QString& host_id, int32_t duration, const RgbScreenshot& screen);
    bool UpdateHystory(const QString& host_id, int32_t duration, const BgraScreenshot& screen);
    // Deletes the rows whose last connection lies more than 180 days before now.
    void DeleteOldHistoryRercord();
    void DeleteAllHistoryRercord();
    // The most recent connections to hosts, newest first: computer name, description, id, time
    // stamp, alias (empty when none) and organisation per row; at most `Limit` rows.
    struct LastConnectedHost {
        QString Host_computername, Host_computerdescr, Host_id, last_connection_datetime, Alias,
            Host_Companyorganization;
    };
    std::vector<LastConnectedHost> GetLastConnectedHosts(int Limit);
    // The history page's entries, newest first, at most `Limit`; `ForList` also reads the
    // operating system and version (the list view). The hardware addresses are cut to their first
    // 99 characters. A failure is logged and ends the reading: the rows read so far are returned.
    struct HistoryEntry {
        QString Host_computername, Host_computerdescr;
        qint64 Last_connection_duration = 0;
        QString Host_id, host_ip, Host_lanip, last_connection_datetime;
        QString Host_screenw, Host_screenh;
        QByteArray screenshot;
        QString Alias, Host_Companyorganization, Host_osversion, Host_versionremote, mac_address;
    };
    std::vector<HistoryEntry> GetHistoryEntries(int Limit, bool ForList);
    void DeleteHistoryRercordByID(const QString& idremote);
    // The later of the last controller action here and the last connection from here; 0 when
    // nothing is recorded or nothing can be read.
    TDateTime getLastInOutConnectTime();
    // "C" when this computer mostly controls others, "H" when it is mostly a host.
    QString CheckMostUsageTypeControlOrHost();
    void InsertControlAction(const ControlAction& action);
    // Gives the host this alias: the alias leaves any other host, and the host's former alias goes.
    bool InsertAlias(const QString& idRemote, const QString& Alias);
    // Empty when there is none and on a failure (logged), a busy database included.
    QString GetIdFromAlias(const QString& Alias);
    QString GetAliasFromId(const QString& Id);

    // --- Tokens (system database), stored under the machine-bound key -------------------------
    // One row per user name (in any letter case) and scope; Validity = the 32-bit millisecond
    // tick count now + expired_in.
    void InsertToken(const QString& user, const QString& token, int32_t expired_in, const QString& scope);
    // The same with Validity = expired_in and dtStart = now.
    void InsertTokenRestApi(const QString& user, const QString& token, int32_t expired_in, const QString& scope);
    // The newest token of the user name (in any letter case) and scope; empty when there is none
    // or it does not decrypt on this machine.
    QString GetToken(const QString& user, const QString& scope);
    // The same with its validity and start; a token that does not decrypt reads (empty, 0, 0).
    CT_TTokenRestApiInfo GetTokenRestApi(const QString& user, const QString& scope);

    // --- Session invitations (user database): one row per sender ------------------------------
    struct SessionInvitation {
        QString id;
        QString code;
        QString note;
        QString remoteIdFrom;
        TDateTime dtScad = 0;  // expiry, local time
        QString inv_AllowFileSharing;
        QString inv_AllowOnlyVieving;
        QString inv_ShareClipboard;
        QString inv_NeedApprovation;
    };
    // Stores the invitation in place of the sender's earlier one, unviewed, arrived now.
    // These two also run unconnected: they then fail like a statement (logged, false).
    bool InsertInviteToSession(const SessionInvitation& invitation);
    // Deletes the invitations whose expiry lies before the current second.
    bool DeleteExpiredInvite();
    // The unviewed invitations that expire after the current second, in the engine's order.
    QList<InboxInvite> GetAllInboxInvite();
    int32_t CountNotViewedInvite();
    bool UpdateInviteAsViewed(const QString& id);
    bool DeleteInviteById(const QString& id);
    bool DeleteAllInvite();

    // --- Addresses allowed to connect (system database) ---------------------------------------
    bool ResetRestrictedIDIP();
    // Stores an entry under this installation's own identifier (GV_IDRemote).
    bool InsertRestrictedIDIP(const QString& IDIP, int32_t Allowed);
    // Empties the list, fills it with every allowed entry, and tells whether the restriction
    // ("ConnectionRestricted" NValue 1) is on; the entries are loaded either way.
    bool LoadRestrictedIDIP(QStringList& list);

    // --- Settings per remote host (user database) ---------------------------------------------
    QString GetHostConfigValueS(const QString& Host, const QString& Key);
    // Updates the host's key or inserts it; true when stored, a failure is logged.
    bool SetHostConfigValue(const QString& Host, const QString& Key, const QString& SValue);

    // --- Marketing messages shown (user database) and the log table ---------------------------
    // Counts one more showing of the message (1 for a new one) and keeps now as its last.
    bool UpdateMarketingMessage(const QString& id);
    QList<MarketingMessageShown> GetAllMarketingMessage();
    // Empties the table Logs; a failure is logged.
    void ClearLog();

    // How long a statement waits for a file that another connection holds locked, for every
    // instance created afterwards.
    static std::atomic<std::chrono::milliseconds> BusyTimeout;

private:
    enum class ColumnState { Present, Missing, NoTable };

    // Construction.
    void PrepareDatabaseFile();
    // Opens the file with the key; the caller holds the folder lock.
    void OpenKeyed(bool create);
    void OpenUnderFolderLock();
    QString Connect(const QString& errorPrefix, bool createTables);
    // The key an earlier form of the file opens with: none (plain SQLite) or the fixed pass phrase
    // of earlier versions; nothing when neither opens it.
    std::optional<QByteArray> EarlierKeyOpening();
    // Rewrites the file under this folder's pass phrase, its rows kept.
    void ReEncrypt(const QByteArray& earlierKey);
    void MoveAsideAndStartEmpty(const SqlCipherError& error, bool folderLocked);
    bool IsOpen() const;
    // Runs `work` between `begin` and COMMIT; rolls back and rethrows when anything fails.
    void RunInTransaction(const QString& begin, const std::function<void()>& work);

    // Schema; these throw SqlCipherError, which ConnectDB and the upgrades catch.
    void CreateTables();
    void Execute(const QString& sql);
    bool TableExists(const QString& table);
    ColumnState ColumnStateOf(const QString& table, const QString& column);
    void AddColumnIfMissing(const QString& table, const QString& column, const QString& declaration);
    void InsertDefaultIfNoRow(const QString& key, const QString& svalue, int nvalue);
    bool RebuildTable(const QString& statements);

    // For the operations that run without the connection check: they fail at their statement.
    void RequireConnected() const;
    bool WriteHistoryScreenshot(const char* logPrefix, const QString& host_id, int32_t duration,
                                const QByteArray& image, int32_t width, int32_t height);
    // One statement on InviteToSession, with the invitation's id when it takes one.
    bool ExecuteForInvitation(const char* operation, const QString& sql, const std::optional<QString>& id);

    QString DatabaseFile() const { return _pathDB + DatabaseFileName; }

    std::unique_ptr<SqlCipherConnection> dbRemote;
    // This folder's pass phrase (DatabaseKey::forFolder).
    QByteArray FKey;
    bool FConnected = false;
    // False after the file could not be moved aside: the instance stays without a usable
    // connection and every operation returns its empty result.
    bool FUsable = true;
};

// The start-up's schema upgrades of the user database: reads "DBPatch" once (absent reads 0);
// below 1 runs UpgradeTables01 and on success stores ("1", 1); then, when the value read is below
// 2, runs UpgradeTables02 and on success stores ("2", 2). A failed step leaves "DBPatch" as it was.
void ApplyUserDatabaseUpgrades(TDBUser& database);
