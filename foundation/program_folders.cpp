#include "foundation/program_folders.h"

#include "foundation/account_rights.h"
#include "foundation/global_vars.h"
#include "foundation/system_folders.h"
#include "platform/data_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Creates the folder and its missing parents; each level made here is opened to everyone.
bool CreateOpenToEveryone(const QString& folder) {
    QStringList missing;
    for (QString level = QDir::cleanPath(folder); !QFileInfo::exists(level); level = QFileInfo(level).absolutePath())
        missing.prepend(level);
    for (const QString& level : missing) {
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            return false;
        WF_SettaPermessiPieniEveryone(level);
    }
    return QFileInfo(folder).isDir();
}

// Creates the folder and its missing parents for this process's user alone.
bool CreatePrivate(const QString& folder) {
    return QDir().mkpath(folder) &&
           QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Takes an existing folder as it is, creates a missing one; the variable is set only when the
// folder is there afterwards.
bool PrepareFolder(const QString& folder, GuardedValue<QString>& variable, bool openToEveryone) {
    const bool ready = QFileInfo(folder).isDir() || (openToEveryone ? CreateOpenToEveryone(folder) : CreatePrivate(folder));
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

}  // namespace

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

bool GF_CreateProgramFolders() {
    GV_RemotePrinterFolder = GetProgramFilesFolder() + QStringLiteral("Remote Printer/");
    if (!PrepareFolder(FolderWithSeparator(DataRoots::machineDataFolder()), GV_ProgramDataFolder, true))
        return false;
    const QString dataFolder = GV_ProgramDataFolder.get();
    bool result = PrepareFolder(LogFolderIn(dataFolder), GV_ProgramLogPath, true);
    result = PrepareFolder(dataFolder + QStringLiteral("Lang/"), GV_LangFolder, true) && result;
    if (!result)
        return false;
    // The user's own data stays the user's: it is not opened to everyone.
    return PrepareFolder(FolderWithSeparator(DataRoots::userDataFolder()), GV_UserFolder, false);
}
