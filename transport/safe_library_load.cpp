#include "transport/safe_library_load.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/trusted_library_file.h"
#include "platform/process_info.h"
#include "transport/elf_library_facts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <exception>

namespace {

const QString BitnessTip =
    QStringLiteral(" (tip: verifica che il bitness della DLL corrisponda al processo: x86<>x86, x64<>x64)");

QString JoinPath(const QString& Folder, const QString& Name) {
    if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')))
        return Folder + Name;
    return Folder + QLatin1Char('/') + Name;
}

QString ProgramFolder() {
    return QFileInfo(IProcessInfo::create()->executablePath()).absolutePath();
}

// Loads and at once unloads Name; true when it loaded. A bare name is searched where the system
// keeps its libraries; a path (named by the library being diagnosed, which may be anyone's) is
// mapped only when it passes the checks of LoadTrustedLibrary.
bool Probe(const QString& Name) {
    QString refusal;
    void* handle = Name.contains(QLatin1Char('/'))
                       ? (QFileInfo::exists(Name) ? LoadTrustedLibrary(Name, RTLD_LAZY | RTLD_LOCAL, refusal) : nullptr)
                       : dlopen(QFile::encodeName(Name).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

}  // namespace

QString ChooseLibraryPath(const QString& FileName, const QString& LibraryFolder, const QString& ProgramFolder) {
    const bool rooted = QDir::isAbsolutePath(FileName);
    QString folder;
    if (!LibraryFolder.isEmpty())
        folder = QDir::isAbsolutePath(LibraryFolder) ? LibraryFolder : JoinPath(ProgramFolder, LibraryFolder);
    else if (rooted)
        folder = QFileInfo(FileName).path();
    else
        folder = ProgramFolder;
    if (LibraryFolder.isEmpty() && rooted && QFileInfo::exists(FileName))
        return FileName;
    return JoinPath(folder, QFileInfo(FileName).fileName());
}

void* LoadLibraryWithSafeSearch(const QString& FileName, QString& ErrorText) {
    ErrorText.clear();
    try {
        const QString path = ChooseLibraryPath(FileName, RtcLibraryFolder.get(), ProgramFolder());
        // A relative path would be resolved against the working folder: treat it as not found.
        if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path)) {
            ErrorText = QStringLiteral("Can not find dll in ") + path;
            return nullptr;
        }
        QString message;
        void* handle = LoadTrustedLibrary(path, RTLD_NOW | RTLD_LOCAL, message);
        if (handle != nullptr)
            return handle;

        if (IsForeignBinaryFormat(path))
            message += BitnessTip;
        const QString missing = CheckRuntimeDependencies(path);
        ErrorText += QStringLiteral("[LoadLibraryEx] Can not load dll from ") + path + QStringLiteral(":") +
                     message + QStringLiteral("\r\n");
        if (!missing.isEmpty())
            ErrorText += QStringLiteral("[Deps] Missing: ") + missing + QStringLiteral("\r\n");
        return nullptr;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[LoadLibraryWithSafeSearch] EX ") + QString::fromLocal8Bit(e.what()), true);
        ErrorText += QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}

QString CheckRuntimeDependencies(const QString& LibraryPath) {
    QString missing;
    const QString ownFolder = QFileInfo(LibraryPath).absolutePath();
    for (const QString& name : NeededLibraries(LibraryPath)) {
        if (Probe(name) || (!name.contains(QLatin1Char('/')) && Probe(JoinPath(ownFolder, name))))
            continue;
        missing += name + QStringLiteral(", ");
    }
    return missing;
}
