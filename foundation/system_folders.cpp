#include "foundation/system_folders.h"

#include "foundation/program_log.h"
#include "platform/data_roots.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withSeparator(const QString& folder) {
    if (folder.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

QString parentOf(const QString& folder) { return QFileInfo(QDir::cleanPath(folder)).absolutePath(); }

}  // namespace

QString GetSpecialFolder(int32_t Csidl) {
    switch (Csidl) {
    case CSIDL_DESKTOPDIRECTORY:
        return withSeparator(DataRoots::desktopFolder());
    case CSIDL_LOCAL_APPDATA:
        return withSeparator(parentOf(DataRoots::userDataFolder()));
    case CSIDL_COMMON_APPDATA:
        return withSeparator(parentOf(DataRoots::machineDataFolder()));
    case CSIDL_PROGRAM_FILES:
        return withSeparator(DataRoots::programFilesFolder());
    case CSIDL_COMMON_DOCUMENTS:
        return withSeparator(DataRoots::publicDocumentsFolder());
    default:
        return {};
    }
}

QString GetLocalAppDataFolder() { return GetSpecialFolder(CSIDL_LOCAL_APPDATA); }

QString GetCommonAppDataFolder() { return GetSpecialFolder(CSIDL_COMMON_APPDATA); }

QString GetDesktopFolder() { return GetSpecialFolder(CSIDL_DESKTOPDIRECTORY); }

QString GetProgramFilesFolder() { return GetSpecialFolder(CSIDL_PROGRAM_FILES); }

QString GetWindowsFolder() { return QStringLiteral("/"); }

QString GetWindowsDirPrefix(int n) { return QStringLiteral("C:\\").left(std::max(n, 0)); }

QString GetTempFolder() {
    const QString folder = DataRoots::tempFolder();
    const QString longForm = QFileInfo(folder).canonicalFilePath();
    return withSeparator(longForm.isEmpty() ? folder : longForm);
}

QString GetPublicDocumentsFolder() {
    const QString folder = GetSpecialFolder(CSIDL_COMMON_DOCUMENTS);
    if (folder.isEmpty())
        GF_WriteLog(QStringLiteral("[GetPublicDocumentsFolder] Impossibile ottenere la cartella Public Documents"), true);
    return folder;
}
