#include "foundation/program_folders.h"

#include "foundation/account_rights.h"
#include "foundation/global_vars.h"
#include "foundation/system_folders.h"
#include "platform/data_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The machine-wide folders belong to the account that runs the program for the machine (root for
// an installed program) and nobody else writes them: every user could otherwise put a library, a
// database or a link there that a root process then loads, opens or follows.
constexpr uint32_t kMachineFolderMode = 0755;
// Logs tell about every session of the machine: only their writer reads them.
constexpr uint32_t kLogFolderMode = 0750;
constexpr uint32_t kPrivateFolderMode = 0700;

enum class Existing { Narrowed, TakenAsItIs };

// Creates the folder and its missing parents with exactly Mode. A machine-wide folder that exists
// is narrowed to Mode and loses any access list for others when it is ours (installations made
// before kept their data folders open to everyone); one of another account is taken as it is.
bool PrepareOwnFolder(const QString& folder, uint32_t Mode, Existing existing) {
    QStringList missing;
    for (QString level = QDir::cleanPath(folder); !QFileInfo::exists(level); level = QFileInfo(level).absolutePath())
        missing.prepend(level);
    for (const QString& level : missing) {
        const QByteArray path = QFile::encodeName(level);
        if (::mkdir(path.constData(), static_cast<mode_t>(Mode)) != 0 && !QFileInfo(level).isDir())
            return false;
        ::chmod(path.constData(), static_cast<mode_t>(Mode));
    }
    if (!QFileInfo(folder).isDir())
        return false;
    if (existing == Existing::Narrowed)
        KeepFolderToOwner(folder, Mode);
    return true;
}

// Takes an existing folder, creates a missing one; the variable is set only when the folder is
// there afterwards.
bool PrepareFolder(const QString& folder, GuardedValue<QString>& variable, uint32_t Mode, Existing existing) {
    const bool ready = PrepareOwnFolder(folder, Mode, existing);
    if (ready)
        variable = folder;
    return ready;
}

QString LogFolderIn(const QString& dataFolder) {
    QString folder = dataFolder + QStringLiteral("Logs/");
    if (GV_MultiUser)
        folder += QStringLiteral("%1/").arg(GV_SessionID.load(), 3, 10, QLatin1Char('0'));
    return folder;
}

bool CanWriteInto(const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0; }

// The machine-wide log folder, or, for an instance that may not write there (a user's own
// instance beside the installed program), the same folder inside the user's data folder: each
// user's logs stay that user's.
bool PrepareLogFolder(const QString& dataFolder) {
    const QString machineLogs = LogFolderIn(dataFolder);
    if (!PrepareMachineLogFolder(dataFolder) ||
        !PrepareOwnFolder(machineLogs, kLogFolderMode, Existing::Narrowed))
        return false;
    if (CanWriteInto(machineLogs)) {
        GV_ProgramLogPath = machineLogs;
        return true;
    }
    const QString userData = FolderWithSeparator(DataRoots::userDataFolder());
    const QString userLogs = LogFolderIn(userData);
    if (!PrepareOwnFolder(userData, kPrivateFolderMode, Existing::TakenAsItIs) ||
        !PrepareOwnFolder(userData + QStringLiteral("Logs/"), kPrivateFolderMode, Existing::TakenAsItIs) ||
        !PrepareOwnFolder(userLogs, kPrivateFolderMode, Existing::TakenAsItIs))
        return false;
    GV_ProgramLogPath = userLogs;
    return true;
}

}  // namespace

bool PrepareMachineLogFolder(const QString& DataFolder) {
    return PrepareOwnFolder(DataFolder + QStringLiteral("Logs/"), kLogFolderMode, Existing::Narrowed);
}

QString FolderWithSeparator(const QString& Folder) {
    if (Folder.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(Folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

QString UserDataFolderIn(const QString& ApplicationDataFolder) {
    const QString folder = FolderWithSeparator(ApplicationDataFolder);
    // The own user's first: under a data root the own and the common application data coincide,
    // and the own user's folder is the one the data root names.
    if (folder == GetLocalAppDataFolder())
        return FolderWithSeparator(DataRoots::userDataFolder());
    if (folder == GetCommonAppDataFolder())
        return FolderWithSeparator(DataRoots::machineDataFolder());
    return folder + QFileInfo(DataRoots::userDataFolder()).fileName() + QLatin1Char('/');
}

QString ProgramLanguageFolder() {
    return FolderWithSeparator(DataRoots::machineDataFolder()) + QStringLiteral("Lang/");
}

bool GF_CreateProgramFolders() {
    GV_RemotePrinterFolder = GetProgramFilesFolder() + QStringLiteral("Remote Printer/");
    if (!PrepareFolder(FolderWithSeparator(DataRoots::machineDataFolder()), GV_ProgramDataFolder, kMachineFolderMode, Existing::Narrowed))
        return false;
    const QString dataFolder = GV_ProgramDataFolder.get();
    bool result = PrepareLogFolder(dataFolder);
    result = PrepareFolder(ProgramLanguageFolder(), GV_LangFolder, kMachineFolderMode, Existing::Narrowed) && result;
    if (!result)
        return false;
    return PrepareFolder(FolderWithSeparator(DataRoots::userDataFolder()), GV_UserFolder, kPrivateFolderMode, Existing::TakenAsItIs);
}
