#include "foundation/start_up_databases.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <unistd.h>

namespace {

const QString kEnabled = QStringLiteral("1");

void LogDatabaseConnection(const QString& text, bool always) { GF_WriteLog(QStringLiteral("[GF_ConnectToDatabases]: ") + text, always); }

// Puts a new connection on the folder in place of the old one, which goes first (both belong to
// the main thread); the connection error, empty on success.
QString Reopen(std::atomic<TDBUser*>& database, const QString& folder) {
    delete database.exchange(nullptr);
    auto* opened = new TDBUser(folder);
    database = opened;
    return opened->ConnectDB();
}

bool SameFolder(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

// The machine-wide database and the secret of its pass phrase are for the machine folder's owner
// alone. An instance that may not write there (a user's own, beside the installed program) keeps
// its machine-wide values in a folder of its own inside the user's data folder instead.
QString SystemDatabaseFolder() {
    const QString machine = GV_ProgramDataFolder.get();
    const QString own = GV_UserFolder.get();
    if (machine.isEmpty() || own.isEmpty() || ::access(QFile::encodeName(machine).constData(), W_OK | X_OK) == 0)
        return machine;
    const QString folder = QDir(own).filePath(QStringLiteral("machine")) + QLatin1Char('/');
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

bool ConnectSystemDatabase() {
    const QString folder = SystemDatabaseFolder();
    LogDatabaseConnection(QStringLiteral("open system DB at ") + folder, true);
    // An unknown folder would put the database beside whatever the current folder is.
    const QString error = folder.isEmpty() ? QStringLiteral("no program data folder") : Reopen(GV_SystemDB, folder);
    if (!error.isEmpty()) {
        LogDatabaseConnection(QStringLiteral("error to connect system DB ") + error, true);
        return false;
    }
    if (!GV_DebugMode)
        GV_DebugMode = GV_SystemDB.load()->GetConfigValueS(QStringLiteral("DebugMode")) == kEnabled;
    return true;
}

bool ConnectUserDatabase() {
    const QString folder = GV_UserFolder.get();
    LogDatabaseConnection(QStringLiteral("open user DB at ") + folder, false);
    const QString error = folder.isEmpty() ? QStringLiteral("no user folder") : Reopen(GV_UserDB, folder);
    if (!error.isEmpty()) {
        LogDatabaseConnection(QStringLiteral("error to connect user DB ") + error, true);
        return false;
    }
    ApplyUserDatabaseUpgrades(*GV_UserDB.load());
    GF_LoadDBSettings();
    return true;
}

bool Flag(TDBUser& database, const QString& key) { return database.GetConfigValueS(key) == kEnabled; }

}  // namespace

bool GF_ConnectToDatabases() {
    try {
        if (!ConnectSystemDatabase())
            return false;
        const TDBUser* userDatabase = GV_UserDB.load();
        if (userDatabase && SameFolder(userDatabase->_pathDB, GV_UserFolder.get()))
            return true;
        return ConnectUserDatabase();
    } catch (const std::exception& error) {
        LogDatabaseConnection(QStringLiteral("EX to connect DB ") + QString::fromLocal8Bit(error.what()), true);
        return false;
    }
}

void GF_LoadDBSettings() {
    TDBUser* database = GV_UserDB.load();
    if (!database)
        return;
    GV_CompanyNameOrganization = database->GetConfigValueS(QStringLiteral("CompanyNameOrganization"));
    GV_ComputerDescr = database->GetConfigValueS(QStringLiteral("ComputerDescr"));
    GV_NotAllowAddAddressBook = Flag(*database, QStringLiteral("NotAllowAddAddressBook"));
    GV_AllowOnlyViewing = Flag(*database, QStringLiteral("AllowOnlyViewing"));
    GV_AllowChangeResolution = Flag(*database, QStringLiteral("AllowChangeResolution"));
    GV_PreventSystemSleep = Flag(*database, QStringLiteral("PreventSystemSleep"));
    GV_BlockScreenOnEndSession = Flag(*database, QStringLiteral("BlockScreenOnEndSession"));
    GV_BetaChannel = Flag(*database, QStringLiteral("BetaChannel"));
}
