#include "foundation/db_user.h"
#include "tests/foundation/db_test_support.h"

namespace {

// Every object of a fresh user database as the file stores it (type|name|table|statement):
// files made by this version must read as those earlier versions made, statement for statement.
const QStringList kFreshSchema = {
    "index|History_host_id|History|CREATE INDEX History_host_id ON History(Host_id)",
    "index|History_id|History|CREATE INDEX History_id ON History(id)",
    "index|History_last_connection_datetime_idx|History|CREATE INDEX History_last_connection_datetime_idx ON History(Last_connection_datetime)",
    "index|HostsConfigs_idRemote_Key_idx|HostsConfigs|CREATE INDEX HostsConfigs_idRemote_Key_idx ON HostsConfigs(Host,Key)",
    "index|Logs_id|Logs|CREATE INDEX Logs_id ON Logs(id)",
    "index|sqlite_autoindex_InviteToSession_1|InviteToSession|<null>",
    "index|sqlite_autoindex_MarketingMessage_1|MarketingMessage|<null>",
    "index|uidx_InviteToSession_dtScad|InviteToSession|CREATE INDEX uidx_InviteToSession_dtScad ON InviteToSession(dtScad)",
    "index|uidx_InviteToSession_id|InviteToSession|CREATE INDEX uidx_InviteToSession_id ON InviteToSession(id)",
    "index|uidx_InviteToSession_viewed|InviteToSession|CREATE INDEX uidx_InviteToSession_viewed ON InviteToSession(viewed)",
    "table|Configs|Configs|CREATE TABLE Configs (Key VARCHAR(100), SValue NVARCHAR(255), NValue double)",
    "table|History|History|CREATE TABLE History (id INTEGER PRIMARY KEY, Host_id NVARCHAR(15), Host_computername NVARCHAR(255), Host_computerdescr NVARCHAR(255), Host_companyorganization NVARCHAR(255), Host_password NVARCHAR(255), Host_ip VARCHAR(30), Host_lanip VARCHAR(30), Host_language NVARCHAR(30), Host_country NVARCHAR(10), Host_osversion NVARCHAR(100), Host_username NVARCHAR(100), Host_versionremote VARCHAR(19), Host_screenw VARCHAR(10), Host_screenh VARCHAR(10), Last_connection_datetime VARCHAR(14), Last_connection_pid VARCHAR(10), Last_connection_duration BIGINT, screenshot BLOB, mac_address NVARCHAR(100))",
    "table|History_Control|History_Control|CREATE TABLE History_Control (id INTEGER PRIMARY KEY AUTOINCREMENT, Control_id NVARCHAR(15), Control_username NVARCHAR(255), Control_computername NVARCHAR(255), Control_computerdescr NVARCHAR(255), Control_companyorganization NVARCHAR(255), Control_ip VARCHAR(30), Control_lanip VARCHAR(30), Control_country NVARCHAR(10), Control_versionremote VARCHAR(19), Action_datetime VARCHAR(14), Action_description VARCHAR(50))",
    "table|HostsConfigs|HostsConfigs|CREATE TABLE HostsConfigs (Host VARCHAR(9), Key VARCHAR(100), SValue NVARCHAR(255))",
    "table|InviteToSession|InviteToSession|CREATE TABLE InviteToSession (id uniqueidentifier PRIMARY KEY, code NVARCHAR(1000), note NVARCHAR(250), remoteIdFrom VARCHAR(15), dtScad VARCHAR(14), arrivalDate VARCHAR(14), viewed INTEGER, allowFileSharing VARCHAR(2) DEFAULT '1', allowOnlyVieving VARCHAR(2) DEFAULT '0', shareClipboard VARCHAR(2) DEFAULT '1', needApprovation VARCHAR(2) DEFAULT '1')",
    "table|Logs|Logs|CREATE TABLE Logs (Id INTEGER PRIMARY KEY, Dataora VARCHAR(20), msg TEXT NOT NULL, Code integer)",
    "table|MarketingMessage|MarketingMessage|CREATE TABLE MarketingMessage (id NVARCHAR(100) PRIMARY KEY, NumberTimesDisplayed INTEGER, LastTimeShown VARCHAR(14))",
    "table|PCAlias|PCAlias|CREATE TABLE PCAlias (IdRemote VARCHAR(9), Alias NVARCHAR(255))",
    "table|Tokens|Tokens|CREATE TABLE Tokens (Username NVARCHAR(100), Token VARCHAR(200), Validity BIGINT, Scope CHAR DEFAULT 'S', dtStart VARCHAR(14) DEFAULT '')",
    "table|connection_restrictions|connection_restrictions|CREATE TABLE connection_restrictions (idremote VARCHAR(15), idip VARCHAR(64), access INTEGER)",
    "table|sqlite_sequence|sqlite_sequence|CREATE TABLE sqlite_sequence(name,seq)",
};

QStringList StoredSchema(const QString& file) {
    RawDatabase raw(file);
    return raw.Rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
}

}  // namespace

using DbUserSchemaTest = DatabaseFolderTest;

TEST_F(DbUserSchemaTest, AFreshFileHoldsTheWholeSchemaAsEarlierVersionsStoredIt) {
    Connected();
    const QStringList schema = StoredSchema(File());
    EXPECT_EQ(schema, kFreshSchema) << schema.join("\n").toStdString();
    // A later connect finds everything there and changes nothing.
    Connected();
    EXPECT_EQ(StoredSchema(File()), kFreshSchema);
}

// The step's last statement fails (a column cannot be added to a view named like the table), so
// everything the step did before it must be gone with it.
TEST_F(DbUserSchemaTest, ACreationThatFailsPartWayLeavesNoHalfSchema) {
    const QString view = "CREATE VIEW Tokens AS SELECT 'user' AS Username, 'token' AS Token, 0 AS Validity";
    RawDatabase(File(), ProgramDatabaseKey(File()), true).Execute(view);

    TDBUser database(Folder());
    EXPECT_NE(database.ConnectDB(), "");
    EXPECT_EQ(StoredSchema(File()), QStringList{"view|Tokens|Tokens|" + view});
    EXPECT_TRUE(database.CheckFirstInstallation());
}
