// TDBUser: the schema, its creation at every ConnectDB and the two table rebuilds.

#include "foundation/db_user.h"

#include "foundation/sqlcipher_connection.h"

namespace {

// Columns in this order: the rebuilds copy rows by position.
const char kCreateLogs[] =
    "CREATE TABLE IF NOT EXISTS Logs (Id INTEGER PRIMARY KEY, Dataora VARCHAR(20), msg TEXT NOT NULL, Code integer)";
const char kCreateConfigs[] =
    "CREATE TABLE IF NOT EXISTS Configs (Key VARCHAR(100), SValue NVARCHAR(255), NValue double)";
const char kCreatePCAlias[] = "CREATE TABLE IF NOT EXISTS PCAlias (IdRemote VARCHAR(9), Alias NVARCHAR(255))";
const char kHistoryColumns[] =
    "id INTEGER PRIMARY KEY, Host_id NVARCHAR(15), Host_computername NVARCHAR(255), Host_computerdescr NVARCHAR(255), "
    "Host_companyorganization NVARCHAR(255), Host_password NVARCHAR(255), Host_ip VARCHAR(30), Host_lanip VARCHAR(30), "
    "Host_language NVARCHAR(30), Host_country NVARCHAR(10), Host_osversion NVARCHAR(100), Host_username NVARCHAR(100), "
    "Host_versionremote VARCHAR(19), Host_screenw VARCHAR(10), Host_screenh VARCHAR(10), "
    "Last_connection_datetime VARCHAR(14), Last_connection_pid VARCHAR(10), Last_connection_duration BIGINT, "
    "screenshot BLOB";
const char kHistoryControlColumns[] =
    "id INTEGER PRIMARY KEY AUTOINCREMENT, Control_id NVARCHAR(15), Control_username NVARCHAR(255), "
    "Control_computername NVARCHAR(255), Control_computerdescr NVARCHAR(255), Control_companyorganization NVARCHAR(255), "
    "Control_ip VARCHAR(30), Control_lanip VARCHAR(30), Control_country NVARCHAR(10), Control_versionremote VARCHAR(19), "
    "Action_datetime VARCHAR(14), Action_description VARCHAR(50)";
const char kCreateHostsConfigs[] =
    "CREATE TABLE IF NOT EXISTS HostsConfigs (Host VARCHAR(9), Key VARCHAR(100), SValue NVARCHAR(255))";
const char kCreateTokens[] =
    "CREATE TABLE IF NOT EXISTS Tokens (Username NVARCHAR(100), Token VARCHAR(200), Validity BIGINT)";
const char kCreateMarketingMessage[] =
    "CREATE TABLE IF NOT EXISTS MarketingMessage (id NVARCHAR(100) PRIMARY KEY, NumberTimesDisplayed INTEGER, "
    "LastTimeShown VARCHAR(14))";
const char kCreateInviteToSession[] =
    "CREATE TABLE IF NOT EXISTS InviteToSession (id uniqueidentifier PRIMARY KEY, code NVARCHAR(1000), "
    "note NVARCHAR(250), remoteIdFrom VARCHAR(15), dtScad VARCHAR(14), arrivalDate VARCHAR(14), viewed INTEGER)";
const char kCreateConnectionRestrictions[] =
    "CREATE TABLE IF NOT EXISTS connection_restrictions (idremote VARCHAR(15), idip VARCHAR(64), access INTEGER)";

const char* const kHistoryIndexes[] = {
    "CREATE INDEX IF NOT EXISTS History_id ON History(id)",
    "CREATE INDEX IF NOT EXISTS History_host_id ON History(Host_id)",
    "CREATE INDEX IF NOT EXISTS History_last_connection_datetime_idx ON History(Last_connection_datetime)",
};
const char* const kInviteToSessionIndexes[] = {
    "CREATE INDEX IF NOT EXISTS uidx_InviteToSession_id ON InviteToSession(id)",
    "CREATE INDEX IF NOT EXISTS uidx_InviteToSession_dtScad ON InviteToSession(dtScad)",
    "CREATE INDEX IF NOT EXISTS uidx_InviteToSession_viewed ON InviteToSession(viewed)",
};

struct LaterColumn {
    const char* name;
    const char* declaration;
};
const LaterColumn kInviteToSessionLaterColumns[] = {
    {"allowFileSharing", "VARCHAR(2) DEFAULT '1'"},
    {"allowOnlyVieving", "VARCHAR(2) DEFAULT '0'"},
    {"shareClipboard", "VARCHAR(2) DEFAULT '1'"},
    {"needApprovation", "VARCHAR(2) DEFAULT '1'"},
};
const LaterColumn kTokensLaterColumns[] = {
    {"Scope", "CHAR DEFAULT 'S'"},
    {"dtStart", "VARCHAR(14) DEFAULT ''"},
};

const char* const kDefaultFlagsOn[] = {"WindowsNotifications", "PromoNotifications", "AllowRemoveDesktopBackground"};

const char kUpgradeHistory[] =
    " ALTER TABLE History  RENAME TO BkpHistory; "
    "CREATE TABLE \"History\" (\"id\" INTEGER, \"Host_id\" NVARCHAR(15), \"Host_computername\" NVARCHAR(255), "
    "\"Host_computerdescr\" NVARCHAR(255), \"Host_companyorganization\" NVARCHAR(255), \"Host_password\" NVARCHAR(255), "
    "\"Host_ip\" VARCHAR(30), \"Host_lanip\" VARCHAR(30), \"Host_language\" NVARCHAR(30), \"Host_country\" NVARCHAR(10), "
    "\"Host_osversion\" NVARCHAR(100), \"Host_username\" NVARCHAR(100), \"Host_versionremote\" VARCHAR(19), "
    "\"Host_screenw\" VARCHAR(10), \"Host_screenh\" VARCHAR(10), \"Last_connection_datetime\" VARCHAR(14), "
    "\"Last_connection_pid\" VARCHAR(10), \"Last_connection_duration\" BIGINT, \"screenshot\" BLOB, "
    "\"mac_address\" NVARCHAR(100), PRIMARY KEY(\"id\")); "
    "INSERT INTO History SELECT * FROM BkpHistory; DROP TABLE BkpHistory; ";

QString QuotedIdentifier(const QString& name) {
    QString quoted = name;
    return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

}  // namespace

void TDBUser::Execute(const QString& sql) { dbRemote->execute(sql); }

bool TDBUser::TableExists(const QString& table) {
    SqlCipherQuery query(*dbRemote, QStringLiteral("SELECT name FROM sqlite_master WHERE type=:type AND name=:tablename"));
    query.bind(":type", QStringLiteral("table")).bind(":tablename", table);
    return query.next() && !query.text("name").isEmpty();
}

TDBUser::ColumnState TDBUser::ColumnStateOf(const QString& table, const QString& column) {
    // SQLCipher 3.4 sits on SQLite 3.15, which has no pragma_table_info() function.
    SqlCipherQuery query(*dbRemote, QStringLiteral("PRAGMA table_info(%1)").arg(QuotedIdentifier(table)));
    bool anyColumn = false;
    while (query.next()) {
        anyColumn = true;
        if (query.text("name").compare(column, Qt::CaseInsensitive) == 0)
            return ColumnState::Present;
    }
    return anyColumn ? ColumnState::Missing : ColumnState::NoTable;
}

void TDBUser::AddColumnIfMissing(const QString& table, const QString& column, const QString& declaration) {
    if (ColumnStateOf(table, column) == ColumnState::Missing)
        Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, declaration));
}

// One statement, so the check and the insert cannot be split by another connection: a default
// row goes in only where the key has no row at all, never beside a row that holds an empty text.
void TDBUser::InsertDefaultIfNoRow(const QString& key, const QString& svalue, int nvalue) {
    SqlCipherQuery insert(*dbRemote, QStringLiteral("INSERT INTO Configs(Key,SValue,NValue) SELECT :key,:svalue,:nvalue "
                                                    "WHERE NOT EXISTS (SELECT 1 FROM Configs WHERE Key=:key)"));
    insert.bind(":key", key).bind(":svalue", svalue).bind(":nvalue", nvalue).execute();
}

bool TDBUser::CheckFirstInstallation() {
    if (!IsOpen())
        return true;
    try {
        return !TableExists(QStringLiteral("Configs"));
    } catch (const std::exception&) {
        return true;
    }
}

bool TDBUser::CheckColumnExistsInTable(const QString& table, const QString& column) {
    if (!IsOpen())
        return false;
    try {
        return ColumnStateOf(table, column) == ColumnState::Present;
    } catch (const std::exception&) {
        return false;
    }
}

// One transaction for the whole step: a fresh file costs one sync instead of one per statement,
// and a step that fails part-way leaves the file as it found it (the next connect tries again).
// Immediate, so that the write lock is waited for at the start, where the busy timeout applies.
void TDBUser::CreateTables() {
    RunInTransaction(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"), [this] {
        const bool first = !TableExists(QStringLiteral("Configs"));
        Execute(QLatin1String(kCreateLogs));
        Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS Logs_id ON Logs(id)"));
        Execute(QLatin1String(kCreateConfigs));
        Execute(QLatin1String(kCreatePCAlias));
        // A History table of an earlier form (without Host_screenw) is dropped with its rows. Only a
        // table seen without the column is dropped: a failing check stops here instead.
        const QString createHistory = QStringLiteral("CREATE TABLE IF NOT EXISTS History (%1)").arg(QLatin1String(kHistoryColumns));
        if (ColumnStateOf(QStringLiteral("History"), QStringLiteral("Host_screenw")) == ColumnState::Missing)
            Execute(QStringLiteral(" DROP TABLE IF EXISTS History; ") + createHistory);
        else
            Execute(createHistory);
        Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS History_Control (%1)").arg(QLatin1String(kHistoryControlColumns)));
        for (const char* index : kHistoryIndexes)
            Execute(QLatin1String(index));
        Execute(QLatin1String(kCreateHostsConfigs));
        Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS HostsConfigs_idRemote_Key_idx ON HostsConfigs(Host,Key)"));
        if (first)
            InsertDefaultIfNoRow(QStringLiteral("DBPatch"), QStringLiteral("2"), 2);
        Execute(QLatin1String(kCreateTokens));
        Execute(QLatin1String(kCreateMarketingMessage));
        Execute(QLatin1String(kCreateInviteToSession));
        Execute(QLatin1String(kCreateConnectionRestrictions));
        for (const char* index : kInviteToSessionIndexes)
            Execute(QLatin1String(index));
        for (const char* key : kDefaultFlagsOn)
            InsertDefaultIfNoRow(QLatin1String(key), QStringLiteral("1"), 1);
        AddColumnIfMissing(QStringLiteral("History"), QStringLiteral("mac_address"), QStringLiteral("NVARCHAR(100)"));
        InsertDefaultIfNoRow(QStringLiteral("NotShareClipboardd"), QStringLiteral("0"), 0);
        for (const LaterColumn& column : kInviteToSessionLaterColumns)
            AddColumnIfMissing(QStringLiteral("InviteToSession"), QLatin1String(column.name), QLatin1String(column.declaration));
        for (const LaterColumn& column : kTokensLaterColumns)
            AddColumnIfMissing(QStringLiteral("Tokens"), QLatin1String(column.name), QLatin1String(column.declaration));
    });
}

bool TDBUser::RebuildTable(const QString& statements) {
    if (!IsOpen())
        return false;
    try {
        RunInTransaction(QStringLiteral("BEGIN TRANSACTION"), [&] { Execute(statements); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDBUser::UpgradeTables01() { return RebuildTable(QLatin1String(kUpgradeHistory)); }

bool TDBUser::UpgradeTables02() {
    return RebuildTable(QStringLiteral(" ALTER TABLE History_Control  RENAME TO BkpHistory_Control;"
                                       "CREATE TABLE History_Control (%1);"
                                       " INSERT INTO History_Control SELECT * FROM BkpHistory_Control; "
                                       "DROP TABLE BkpHistory_Control;")
                            .arg(QLatin1String(kHistoryControlColumns)));
}

void ApplyUserDatabaseUpgrades(TDBUser& database) {
    const double patch = database.GetConfigValueN(QStringLiteral("DBPatch"));
    if (patch < 1 && database.UpgradeTables01())
        database.SetConfigValue(QStringLiteral("DBPatch"), QStringLiteral("1"), 1);
    if (patch < 2 && database.UpgradeTables02())
        database.SetConfigValue(QStringLiteral("DBPatch"), QStringLiteral("2"), 2);
}
