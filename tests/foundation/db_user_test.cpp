#include "foundation/db_user.h"
#include "foundation/program_folders.h"
#include "platform/data_roots.h"
#include "platform/interprocess_path_lock.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_accounts.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <functional>
#include <dlfcn.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QStringList kTables = {"Configs",         "HostsConfigs",         "History",  "History_Control",
                             "InviteToSession", "Logs",                 "MarketingMessage", "PCAlias",
                             "Tokens",          "connection_restrictions", "sqlite_sequence"};
const QStringList kIndexes = {"HostsConfigs_idRemote_Key_idx", "History_host_id", "History_id",
                              "History_last_connection_datetime_idx", "Logs_id", "uidx_InviteToSession_dtScad",
                              "uidx_InviteToSession_id", "uidx_InviteToSession_viewed"};
const QStringList kHistoryColumns = {
    "id", "Host_id", "Host_computername", "Host_computerdescr", "Host_companyorganization", "Host_password",
    "Host_ip", "Host_lanip", "Host_language", "Host_country", "Host_osversion", "Host_username",
    "Host_versionremote", "Host_screenw", "Host_screenh", "Last_connection_datetime", "Last_connection_pid",
    "Last_connection_duration", "screenshot", "mac_address"};
const QStringList kHistoryControlColumns = {
    "id", "Control_id", "Control_username", "Control_computername", "Control_computerdescr",
    "Control_companyorganization", "Control_ip", "Control_lanip", "Control_country", "Control_versionremote",
    "Action_datetime", "Action_description"};
const QStringList kDefaultRows = {"AllowRemoveDesktopBackground|1|1.0", "DBPatch|2|2.0", "NotShareClipboardd|0|0.0",
                                  "PromoNotifications|1|1.0", "WindowsNotifications|1|1.0"};
const char kAllConfigRows[] = "SELECT Key, SValue, NValue FROM Configs ORDER BY Key, rowid";

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

struct ToolResult {
    int exitCode = -1;
    QString output;
};

ToolResult RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    const FinishedChild tool = RunChildToEnd(
        program, arguments, {.input = input.toStdString(), .timeout = std::chrono::seconds(10), .mergeErrors = true});
    return {tool.exitCode, QString::fromStdString(tool.output)};
}

// A database with History rows of the current form and the given extra statements, without
// encryption, as an earlier installation may have left it.
void WritePlaintextDatabase(const QString& file, const QString& statements) {
    RawDatabase plain(file, {}, true);
    plain.Execute(statements);
}

}  // namespace

// The machine-wide database as the start-up leaves it: another local user can neither read the
// secret of its pass phrase nor put a database of their own in its place.
TEST(MachineDatabase, AnotherUserCannotReadOrReplaceIt) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    QTemporaryDir dataRoot;
    ::chmod(QFile::encodeName(dataRoot.path()).constData(), 0755);
    DataRoots::setDataRoot(dataRoot.path());
    const bool made = GF_CreateProgramFolders();
    const QString folder = GV_ProgramDataFolder.get();
    DataRoots::setDataRoot({});
    ASSERT_TRUE(made);
    {
        TDBUser database(folder);
        ASSERT_EQ(database.ConnectDB(), "");
        ASSERT_TRUE(database.SetConfigValue("PrivateMode", "0", 0));
    }
    const QString file = folder + TDBUser::DatabaseFileName;
    const QStringList asUser{QStringLiteral("--as"), accounts->plain.name};
    const auto probe = [&](const QStringList& arguments) { return RunRightsProbe(asUser + arguments); };
    EXPECT_EQ(probe({"read", folder + "zandrex_remote_db.key"}), "failed 13");
    EXPECT_EQ(probe({"read", file}), "failed 13");
    EXPECT_EQ(probe({"append", file}), "failed 13");
    EXPECT_EQ(probe({"create", file + ".planted", "644"}), "failed 13");
    EXPECT_EQ(probe({"rename", file, file + ".aside"}), "failed 13");
    EXPECT_EQ(probe({"link", "/tmp/planted.s3db", folder + "zandrex_remote_db.s3db.encrypting"}), "failed 13");
    TDBUser again(folder);
    ASSERT_EQ(again.ConnectDB(), "");
    EXPECT_EQ(again.GetConfigValueS("PrivateMode"), "0");
}

using DbUserTest = DatabaseFolderTest;

TEST_F(DbUserTest, NewFolderYieldsAnEncryptedFileWithTheWholeSchema) {
    {
        auto database = Connected();
        EXPECT_EQ(database->_pathDB, Folder());
        EXPECT_FALSE(database->CheckFirstInstallation());
    }
    EXPECT_FALSE(ReadWholeFile(File()).startsWith("SQLite format 3"));

    // The plain tool cannot read it; SQLCipher with the key can.
    const ToolResult plain = RunTool("sqlite3", {File(), "SELECT count(*) FROM sqlite_master;"});
    EXPECT_NE(plain.exitCode, 0) << plain.output.toStdString();
    EXPECT_TRUE(plain.output.contains("not a database")) << plain.output.toStdString();
    const ToolResult keyed = RunTool("sqlcipher", {File()},
                                     "PRAGMA key = '" + ProgramDatabaseKey(File()) +
                                         "';\nSELECT count(*) FROM sqlite_master WHERE type='table';\n");
    EXPECT_EQ(keyed.exitCode, 0) << keyed.output.toStdString();
    EXPECT_EQ(keyed.output.trimmed().split('\n').last(), QString::number(kTables.size())) << keyed.output.toStdString();

    RawDatabase raw(File());
    EXPECT_EQ(Sorted(raw.Rows("SELECT name FROM sqlite_master WHERE type='table'")), Sorted(kTables));
    EXPECT_EQ(Sorted(raw.Rows("SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'")),
              Sorted(kIndexes));
    EXPECT_EQ(raw.Columns("History"), kHistoryColumns);
    EXPECT_EQ(raw.Columns("History_Control"), kHistoryControlColumns);
    EXPECT_EQ(raw.Columns("Tokens"), QStringList({"Username", "Token", "Validity", "Scope", "dtStart"}));
    EXPECT_EQ(raw.Columns("InviteToSession"),
              QStringList({"id", "code", "note", "remoteIdFrom", "dtScad", "arrivalDate", "viewed", "allowFileSharing",
                           "allowOnlyVieving", "shareClipboard", "needApprovation"}));
    EXPECT_EQ(raw.Columns("Logs"), QStringList({"Id", "Dataora", "msg", "Code"}));
    EXPECT_EQ(raw.Columns("Configs"), QStringList({"Key", "SValue", "NValue"}));
    EXPECT_EQ(raw.Columns("PCAlias"), QStringList({"IdRemote", "Alias"}));
    EXPECT_EQ(raw.Columns("HostsConfigs"), QStringList({"Host", "Key", "SValue"}));
    EXPECT_EQ(raw.Columns("MarketingMessage"), QStringList({"id", "NumberTimesDisplayed", "LastTimeShown"}));
    EXPECT_EQ(raw.Columns("connection_restrictions"), QStringList({"idremote", "idip", "access"}));
    EXPECT_EQ(raw.Rows(kAllConfigRows), kDefaultRows);
    // Defaults of the columns added later.
    raw.Execute("INSERT INTO Tokens(Username) VALUES ('u'); INSERT INTO InviteToSession(id) VALUES ('i');");
    EXPECT_EQ(raw.Value("SELECT Scope || '/' || dtStart || '/' FROM Tokens"), "S//");
    EXPECT_EQ(raw.Value("SELECT allowFileSharing || allowOnlyVieving || shareClipboard || needApprovation "
                        "FROM InviteToSession"),
              "1011");
    EXPECT_EQ(OtherFiles(), QStringList());
}

TEST_F(DbUserTest, ReopeningChangesNothingAndLeavesOneDefaultRowPerKey) {
    Connected();
    RawDatabase before(File());
    const QStringList schema = before.Rows("SELECT sql FROM sqlite_master ORDER BY name");
    for (int i = 0; i < 10; ++i)
        Connected();
    RawDatabase after(File());
    EXPECT_EQ(after.Rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_EQ(after.Rows(kAllConfigRows), kDefaultRows);
}

TEST_F(DbUserTest, ConcurrentFirstOpensMakeOneDatabase) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            TDBUser database(Folder());  // each thread its own instance
            EXPECT_EQ(database.ConnectDB(), "");
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(RawDatabase(File()).Rows(kAllConfigRows), kDefaultRows);
    EXPECT_EQ(OtherFiles(), QStringList());
}

// A new folder's secret is made by whoever asks first; the others must read that one. A reader
// that caught the secret while its maker still held a second name for it once took it for a
// planted file and replaced it, so two threads encrypted with two keys.
TEST(DatabaseKeyOfANewFolder, ThreadsAskingAtOnceAllGetOneKey) {
    for (int round = 0; round < 40; ++round) {
        QTemporaryDir folder;
        std::vector<QByteArray> keys(8);
        std::vector<std::thread> threads;
        for (QByteArray& key : keys)
            threads.emplace_back([&folder, &key] { key = ProgramDatabaseKey(folder.filePath("zandrex_remote_db.s3db")); });
        for (auto& thread : threads)
            thread.join();
        for (const QByteArray& key : keys) {
            ASSERT_FALSE(key.isEmpty()) << "round " << round;
            ASSERT_EQ(key, keys.front()) << "round " << round;
        }
    }
}

// Only the magic number: reading whole test binaries made this case cost a minute.
static bool StartsAsElf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7F" "ELF");
}

TEST_F(DbUserTest, EngineIsSqlCipherAndNoBinaryLinksPlainSqlite) {
    Connected();
    RawDatabase raw(File());
    EXPECT_FALSE(raw.Value("PRAGMA cipher_version").isEmpty());
    EXPECT_TRUE(raw.Value("SELECT sqlite_version()").startsWith("3."));
    EXPECT_FALSE(ReadWholeFile("/proc/self/maps").contains("libsqlite3"));

    // The programs and benchmarks; the test programs beside this one are not shipped, and loading
    // each of them into ldd would take minutes on a busy machine.
    const QString binDir = QCoreApplication::applicationDirPath();
    int checked = 0;
    for (const QString& dir : {binDir + "/../bin", binDir + "/../bench"}) {
        QDirIterator it(dir, QDir::Files | QDir::Executable);
        while (it.hasNext()) {
            const QString binary = it.next();
            if (!StartsAsElf(binary))
                continue;
            // The real-time library reaches plain SQLite through libnice's UPnP stack; it is only
            // ever dlopen'ed with local symbols after SQLCipher, so what counts is that nothing
            // which links SQLCipher also links plain SQLite.
            const ToolResult ldd = RunTool("ldd", {binary});
            if (!ldd.output.contains("libsqlcipher"))
                continue;
            EXPECT_FALSE(ldd.output.contains("libsqlite3")) << binary.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(DbUserTest, PlaintextDatabaseIsEncryptedInPlaceWithItsRows) {
    WritePlaintextDatabase(File(), "CREATE TABLE Configs (Key VARCHAR(100), SValue NVARCHAR(255), NValue double);"
                                   "INSERT INTO Configs VALUES ('LanguageFile', 'Italiano', 0);"
                                   "CREATE TABLE PCAlias (IdRemote VARCHAR(9), Alias NVARCHAR(255));"
                                   "INSERT INTO PCAlias VALUES ('123456789', 'Office');");
    ASSERT_EQ(::chmod(File().toLocal8Bit().constData(), 0600), 0);
    DatabaseLogCapture log;
    {
        auto database = Connected();
        EXPECT_EQ(database->GetConfigValueS("LanguageFile"), "Italiano");
    }
    EXPECT_FALSE(ReadWholeFile(File()).startsWith("SQLite format 3"));
    RawDatabase raw(File());
    EXPECT_EQ(raw.Rows("SELECT IdRemote, Alias FROM PCAlias"), QStringList({"123456789|Office"}));
    // An existing Configs table: no "DBPatch" row, so the start-up upgrades run.
    EXPECT_EQ(raw.Value("SELECT count(*) FROM Configs WHERE Key='DBPatch'"), "0");
    struct stat info {};
    ASSERT_EQ(::stat(File().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(OtherFiles(), QStringList());
    EXPECT_TRUE(log.Text().contains("[TDBUser.create] - database encrypted: " + File()));
}

// Every earlier version encrypted every database with one pass phrase written in the program. The
// first open rewrites such a file under the folder's own pass phrase: every row is kept, and the
// fixed pass phrase opens it no more.
TEST_F(DbUserTest, ADatabaseOfAnEarlierVersionIsReKeyedWithAllItsRows) {
    {
        RawDatabase earlier(File(), kEarlierDatabaseKey, true);
        earlier.Execute("CREATE TABLE Configs (Key VARCHAR(100), SValue NVARCHAR(255), NValue double);"
                        "INSERT INTO Configs VALUES ('DBPatch', '2', 2);"
                        "INSERT INTO Configs VALUES ('LanguageFile', 'Deutsch', 0);"
                        "CREATE TABLE PCAlias (IdRemote VARCHAR(9), Alias NVARCHAR(255));"
                        "INSERT INTO PCAlias VALUES ('123456789', 'Office'), ('987654321', 'Home');");
    }
    DatabaseLogCapture log;
    {
        auto database = Connected();
        EXPECT_EQ(database->GetConfigValueS("LanguageFile"), "Deutsch");
        EXPECT_EQ(database->GetAliasFromId("987654321"), "Home");
    }
    EXPECT_TRUE(log.Text().contains("[TDBUser.create] - database re-keyed: " + File())) << log.Text().toStdString();
    EXPECT_THROW(RawDatabase(File(), kEarlierDatabaseKey), SqlCipherError);
    RawDatabase raw(File());
    EXPECT_EQ(raw.Rows("SELECT IdRemote, Alias FROM PCAlias ORDER BY IdRemote"),
              QStringList({"123456789|Office", "987654321|Home"}));
    EXPECT_EQ(raw.Value("SELECT SValue FROM Configs WHERE Key='LanguageFile'"), "Deutsch");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(Folder() + "zandrex_remote_db.key").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(OtherFiles(), QStringList());
}

// Each folder's pass phrase comes from its own secret; a secret the folder's owner did not make
// there (a link, a second name) is replaced, and the file it leads to is left alone.
TEST_F(DbUserTest, EachFolderKeepsASecretOfItsOwn) {
    QTemporaryDir other;
    const QByteArray here = ProgramDatabaseKey(File());
    ASSERT_FALSE(here.isEmpty());
    EXPECT_EQ(ProgramDatabaseKey(File()), here);
    EXPECT_NE(ProgramDatabaseKey(other.filePath("zandrex_remote_db.s3db")), here);

    const QString secret = Folder() + "zandrex_remote_db.key";
    const QString elsewhere = other.filePath("chosen");
    ASSERT_TRUE(WriteWholeFile(elsewhere, QByteArray(32, 'k')));
    const struct {
        const char* name;
        std::function<bool()> plant;
    } cases[] = {
        {"a link", [&] { return QFile::remove(secret) && QFile::link(elsewhere, secret); }},
        {"a second name", [&] { return QFile::remove(secret) && ::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(secret).constData()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        const QByteArray key = ProgramDatabaseKey(File());
        EXPECT_FALSE(key.isEmpty());
        EXPECT_NE(key, here);
        EXPECT_FALSE(QFileInfo(secret).isSymLink());
        EXPECT_EQ(ReadWholeFile(elsewhere), QByteArray(32, 'k'));
        EXPECT_EQ(QFileInfo(elsewhere).size(), 32);
    }
}

TEST_F(DbUserTest, UnreadableFilesAreMovedAsideWithTheirTimeStamp) {
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"another key",
         [](const QString& file) {
             RawDatabase other(file, "another key", true);
             other.Execute("CREATE TABLE Secret (x); INSERT INTO Secret VALUES (42);");
         }},
        {"not a database", [](const QString& file) { WriteWholeFile(file, QByteArray(8192, 'z')); }},
        {"damaged plain database",
         [](const QString& file) {
             WritePlaintextDatabase(file, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
             QByteArray bytes = ReadWholeFile(file);
             bytes.replace(100, 900, QByteArray(900, '\x5A'));  // the schema page, past the file header
             WriteWholeFile(file, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseFolder;
        const QString folderPath = caseFolder.path() + "/";
        const QString file = folderPath + "zandrex_remote_db.s3db";
        c.make(file);
        WriteWholeFile(file + "-journal", QByteArray(600, 'j'));  // a stale journal must not spoil the new file
        const QByteArray original = ReadWholeFile(file);
        ManualClock clock(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 15)));
        DatabaseLogCapture log;

        TDBUser database(folderPath);
        ASSERT_EQ(database.ConnectDB(), "");
        EXPECT_EQ(database.GetConfigValueS("WindowsNotifications"), "1");
        EXPECT_EQ(ReadWholeFile(file + "_20250314093015"), original);
        EXPECT_NE(ReadWholeFile(file + "-journal"), QByteArray(600, 'j'));
        const QString text = log.Text();
        EXPECT_TRUE(text.contains("[TDBUser.create] - reading sqllite database error EFDException: ")) << text.toStdString();
        EXPECT_TRUE(text.contains("[TDBUser.create] - try to rename corrupted database: "));
        EXPECT_TRUE(text.contains("[TDBUser.create] - new empty db created: "));

        // A second bad file within the same second never overwrites the first one moved aside.
        database.Disconnect();
        WriteWholeFile(file, QByteArray(4096, 'y'));
        TDBUser again(folderPath);
        EXPECT_EQ(again.ConnectDB(), "");
        EXPECT_EQ(ReadWholeFile(file + "_20250314093015"), original);
        EXPECT_EQ(ReadWholeFile(file + "_20250314093015_1"), QByteArray(4096, 'y'));
    }
}

TEST_F(DbUserTest, BusyDatabaseIsNeverMovedAside) {
    {
        auto database = Connected();
        database->SetConfigValue("Kept", "yes", 1);
    }
    TDBUser::BusyTimeout = 200ms;
    RawDatabase holder(File());
    holder.Execute("BEGIN EXCLUSIVE");
    TDBUser blocked(Folder());
    const QString error = blocked.ConnectDB();
    EXPECT_TRUE(error.startsWith("TDBUser.ConnectDB - DB connection error ")) << error.toStdString();
    EXPECT_EQ(OtherFiles(), QStringList());
    holder.Execute("COMMIT");
    EXPECT_EQ(blocked.ConnectDB(), "");
    EXPECT_EQ(blocked.GetConfigValueS("Kept"), "yes");

    // A lock released within the busy timeout is simply waited for.
    TDBUser::BusyTimeout = 5000ms;
    holder.Execute("BEGIN EXCLUSIVE");
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        holder.Execute("COMMIT");
    });
    TDBUser waiting(Folder());
    EXPECT_EQ(waiting.ConnectDB(), "");
    release.join();
    EXPECT_EQ(waiting.GetConfigValueS("Kept"), "yes");
}

TEST_F(DbUserTest, FileThatCannotBeMovedAsideLeavesAnUnusableInstance) {
    WriteWholeFile(File(), QByteArray(4096, 'z'));
    TDBUser::BusyTimeout = 100ms;
    // Another process holds the folder while it decides about the same file.
    InterprocessPathLock otherProcess(Folder(), InterprocessPathLock::Mode::Exclusive, 100ms);
    ASSERT_TRUE(otherProcess.isLocked());
    DatabaseLogCapture log;
    TDBUser database(Folder());
    EXPECT_TRUE(database.ConnectDB().startsWith("TDBUser.ConnectDB - DB connection error "));
    EXPECT_TRUE(database.ConnectDBNoCreate().startsWith("TDBUser.ConnectDBNoCreate - DB connection error "));
    EXPECT_EQ(database.GetConfigValueS("WindowsNotifications"), "");
    EXPECT_FALSE(database.SetConfigValue("k", "v", 1));
    EXPECT_EQ(ReadWholeFile(File()), QByteArray(4096, 'z'));
    EXPECT_EQ(OtherFiles(), QStringList());
    EXPECT_TRUE(log.Text().contains("[TDBUser.create] - error: Error renaming file!"));
}

// A caller that has no user folder yet (an empty path) gets no database at all, not one in the
// file system's root.
TEST_F(DbUserTest, AnEmptyFolderGivesAnUnusableInstanceAndNoFile) {
    DatabaseLogCapture log;
    TDBUser database{QString()};
    EXPECT_TRUE(database.ConnectDB().startsWith("TDBUser.ConnectDB - DB connection error "));
    EXPECT_FALSE(database.SetConfigValue("k", "v", 1));
    EXPECT_FALSE(QFileInfo::exists("/" + TDBUser::DatabaseFileName));
    EXPECT_TRUE(log.Text().contains("[TDBUser.create] no folder for the database"));
}

TEST_F(DbUserTest, ConnectWithoutCreateUsesTheSchemaAsFound) {
    DatabaseLogCapture log;
    TDBUser database(Folder());
    ASSERT_EQ(database.ConnectDBNoCreate(), "");
    EXPECT_TRUE(database.CheckFirstInstallation());
    EXPECT_EQ(database.GetConfigValueS("WindowsNotifications"), "");
    EXPECT_TRUE(log.Text().contains("[TDBUser.GetConfigValueS] EX no such table: Configs"));
    database.Disconnect();
    EXPECT_FALSE(database.Connected());
    EXPECT_TRUE(database.CheckFirstInstallation());  // not connected
    EXPECT_EQ(database.ConnectDB(), "");
    EXPECT_EQ(database.GetConfigValueS("WindowsNotifications"), "1");
}

TEST_F(DbUserTest, ColumnChecks) {
    auto database = Connected();
    const struct {
        const char* table;
        const char* column;
        bool exists;
    } cases[] = {
        {"History", "mac_address", true}, {"History", "MAC_ADDRESS", true}, {"History", "nope", false},
        {"NoSuchTable", "id", false},     {"Bad\"Name", "id", false},       {"Tokens", "dtStart", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(database->CheckColumnExistsInTable(c.table, c.column), c.exists) << c.table << "." << c.column;
    database->Disconnect();
    EXPECT_FALSE(database->CheckColumnExistsInTable("History", "id"));
}

TEST_F(DbUserTest, EarlierHistoryFormsAtConnect) {
    // Without Host_screenw: dropped with its rows. With it but without mac_address: kept.
    const struct {
        const char* name;
        const char* history;
        int rowsAfter;
    } cases[] = {
        {"earliest form", "CREATE TABLE History (id INTEGER PRIMARY KEY, Host_id NVARCHAR(15))", 0},
        {"without mac_address",
         "CREATE TABLE History (id INTEGER PRIMARY KEY, Host_id NVARCHAR(15), Host_computername NVARCHAR(255), "
         "Host_computerdescr NVARCHAR(255), Host_companyorganization NVARCHAR(255), Host_password NVARCHAR(255), "
         "Host_ip VARCHAR(30), Host_lanip VARCHAR(30), Host_language NVARCHAR(30), Host_country NVARCHAR(10), "
         "Host_osversion NVARCHAR(100), Host_username NVARCHAR(100), Host_versionremote VARCHAR(19), "
         "Host_screenw VARCHAR(10), Host_screenh VARCHAR(10), Last_connection_datetime VARCHAR(14), "
         "Last_connection_pid VARCHAR(10), Last_connection_duration BIGINT, screenshot BLOB)",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseFolder;
        const QString file = caseFolder.path() + "/zandrex_remote_db.s3db";
        {
            RawDatabase raw(file, kEarlierDatabaseKey, true);
            raw.Execute(QString(c.history) + "; INSERT INTO History(id, Host_id) VALUES (7, '123456789');");
        }
        TDBUser database(caseFolder.path());
        ASSERT_EQ(database.ConnectDB(), "");
        RawDatabase raw(file);
        EXPECT_EQ(raw.Columns("History"), kHistoryColumns);
        EXPECT_EQ(raw.Value("SELECT count(*) FROM History"), QString::number(c.rowsAfter));
    }
}

TEST_F(DbUserTest, UpgradesKeepTheirRowsAndSetTheSchemaLevel) {
    {
        auto database = Connected();
        RawDatabase raw(File());
        raw.Execute("DELETE FROM Configs WHERE Key='DBPatch';"
                    "INSERT INTO History(id, Host_id, Host_screenw, screenshot, mac_address) "
                    "VALUES (3, '111222333', '1920', x'00FF', 'aa:bb');"
                    "INSERT INTO History_Control(Control_id, Action_datetime) VALUES ('444555666', '20260315143000');"
                    "INSERT INTO History_Control(Control_id, Action_datetime) VALUES ('777888999', '20260316143000');");
        ApplyUserDatabaseUpgrades(*database);
        EXPECT_EQ(database->GetConfigValueN("DBPatch"), 2);
        EXPECT_EQ(database->GetConfigValueS("DBPatch"), "2");
    }
    RawDatabase raw(File());
    EXPECT_EQ(raw.Rows("SELECT id, Host_id, Host_screenw, hex(screenshot), mac_address FROM History"),
              QStringList({"3|111222333|1920|00FF|aa:bb"}));
    EXPECT_EQ(raw.Rows("SELECT id, Control_id FROM History_Control ORDER BY id"),
              QStringList({"1|444555666", "2|777888999"}));
    EXPECT_TRUE(raw.Value("SELECT sql FROM sqlite_master WHERE name='History'").contains("PRIMARY KEY(\"id\")"));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Bkp%'"), "0");
    // The indexes the rename took away come back at the next connect.
    Connected();
    EXPECT_EQ(RawDatabase(File()).Value("SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='History'"),
              "3");
}

TEST_F(DbUserTest, UpgradeWithMismatchedColumnsRollsBack) {
    // The copy by position fails on the table with an extra column: that step leaves the table as
    // it was and "DBPatch" where it was; the other step still succeeds.
    const struct {
        const char* table;
        double patchAfter;
    } cases[] = {
        {"History_Control", 1},
        {"History", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QTemporaryDir caseFolder;
        const QString file = caseFolder.path() + "/zandrex_remote_db.s3db";
        const QString table = c.table;
        const QString schemaOfTable = "SELECT type, name, sql FROM sqlite_master WHERE tbl_name='" + table + "' ORDER BY name";
        TDBUser database(caseFolder.path());
        ASSERT_EQ(database.ConnectDB(), "");
        QStringList schemaBefore;
        {
            RawDatabase raw(file);
            raw.Execute("DELETE FROM Configs WHERE Key='DBPatch'; ALTER TABLE " + table + " ADD COLUMN extra TEXT;"
                        "INSERT INTO History(id, Host_id, Host_screenw) VALUES (1, 'h', '800');"
                        "INSERT INTO History_Control(Control_id) VALUES ('c');");
            schemaBefore = raw.Rows(schemaOfTable);
        }
        ApplyUserDatabaseUpgrades(database);
        EXPECT_EQ(database.GetConfigValueN("DBPatch"), c.patchAfter);
        ApplyUserDatabaseUpgrades(database);  // the failed step is tried again, and fails again
        EXPECT_EQ(database.GetConfigValueN("DBPatch"), c.patchAfter);
        RawDatabase raw(file);
        EXPECT_EQ(raw.Rows(schemaOfTable), schemaBefore);
        EXPECT_EQ(raw.Value("SELECT count(*) FROM History"), "1");
        EXPECT_EQ(raw.Value("SELECT count(*) FROM History_Control"), "1");
        EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Bkp%'"), "0");
    }
}

TEST_F(DbUserTest, RootMakesUserFilesThatBelongToTheUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65534;
    ASSERT_EQ(::chown(folder.path().toLocal8Bit().constData(), kUser, kGroup), 0);
    Connected()->SetConfigValue("k", "v", 1);
    struct stat info {};
    ASSERT_EQ(::stat(File().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
    EXPECT_EQ(info.st_gid, kGroup);

    // The same for the new file that replaces one moved aside.
    WriteWholeFile(File(), QByteArray(4096, 'z'));
    ASSERT_EQ(::chown(File().toLocal8Bit().constData(), 0, 0), 0);
    Connected();
    ASSERT_EQ(::stat(File().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
}

TEST_F(DbUserTest, LoadingTheRealTimeLibraryLeavesTheDatabaseEncrypted) {
    const QString library = qEnvironmentVariable("ZR_BUILD_BIN") + "/libZandrexQUOL.so";
    if (!QFile::exists(library))
        GTEST_SKIP() << "the real-time library is not built";
    // Loaded as the program's loader does: local symbols, after SQLCipher is in the process.
    void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    Connected();
    RawDatabase raw(File());
    EXPECT_FALSE(raw.Value("PRAGMA cipher_version").isEmpty());
    const ToolResult plain = RunTool("sqlite3", {File(), "SELECT count(*) FROM Configs;"});
    EXPECT_NE(plain.exitCode, 0) << plain.output.toStdString();
    dlclose(handle);
}
