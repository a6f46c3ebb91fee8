#include "foundation/native_library_extraction.h"

#include "foundation/exe_version.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/resource_extraction.h"
#include "foundation/trusted_library_file.h"
#include "platform/process_info.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <exception>

namespace {

const QString kLogName = QStringLiteral("[GF_ExtractDLLs] ");

QString WithSeparator(const QString& Folder) {
    return Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

QString ProgramFolder() {
    return WithSeparator(QFileInfo(IProcessInfo::create()->executablePath()).absolutePath());
}

// Points the loader at Folder when the library there is safe to map; at the program's own folder
// (the installed copy) otherwise.
void UseLibraryFolder(const QString& Folder) {
    QString reason;
    if (!QFileInfo(Folder).isAbsolute()) {
        reason = QStringLiteral("no absolute folder");
    } else if (IsTrustedLibraryFile(Folder + kRtcLibraryFile, reason)) {
        RtcLibraryFolder = Folder;
        GV_NativeLibFolder = Folder;
        return;
    }
    GF_WriteLog(kLogName + QStringLiteral("refused ") + Folder + kRtcLibraryFile + QStringLiteral(": ") + reason +
                    QStringLiteral("; loading the installed copy"),
                true);
    RtcLibraryFolder = QString();
    GV_NativeLibFolder = ProgramFolder();
}

// The folder the real-time library is written to: the user's folder, unless it belongs to another
// account (a root process serving a user's session), whose owner could put their own library in
// its place; then the machine-wide folder, which only this process's account writes.
QString RtcExtractionFolder() {
    const QString userFolder = WithSeparator(GV_UserFolder.get());
    struct stat facts {};
    if (!userFolder.isEmpty() && ::stat(QFile::encodeName(userFolder).constData(), &facts) == 0 && facts.st_uid == ::geteuid())
        return userFolder;
    return WithSeparator(GV_ProgramDataFolder.get());
}

void LogLibraryVersion() {
    const CT_ProgramVersionInfo version = PF_GetProgramVersionInfo(GV_NativeLibFolder.get() + kRtcLibraryFile);
    GF_WriteLog(kLogName + kRtcLibraryFile + QStringLiteral(" Version: ") + QString::number(version.Major) +
                    QLatin1Char('.') + QString::number(version.Minor) + QLatin1Char('.') +
                    QString::number(version.Release) + QLatin1Char('.') + QString::number(version.Build),
                false);
}

}  // namespace

const QStringList& ExtractedLanguageNames() {
    static const QStringList names{QStringLiteral("Italian"), QStringLiteral("English"),      QStringLiteral("Spanish"),
                                   QStringLiteral("German"),  QStringLiteral("French"),       QStringLiteral("PortugueseBr"),
                                   QStringLiteral("ChineseSimpl"), QStringLiteral("Turkish"), QStringLiteral("Dutch")};
    return names;
}

void GF_ExtractDLLs() {
    const QString debugFolder = WithSeparator(GV_DebugDLLPath.get());
    if (!debugFolder.isEmpty()) {
        GF_WriteLog(kLogName + QStringLiteral("load from DEBUG ") + debugFolder + kRtcLibraryFile, false);
        UseLibraryFolder(debugFolder);
    } else {
        const QString folder = RtcExtractionFolder();
        GF_WriteLog(kLogName + QStringLiteral("extract QUOLdll: ") + folder + kRtcLibraryFile, false);
        GF_ExtractResource(QStringLiteral("ZANDC"), kRtcLibraryFile, folder);
        UseLibraryFolder(folder);
    }
    LogLibraryVersion();
    GF_EstraiDLLOpenSSL(false);
    GF_ExtractLanguageFiles();
    const QString dataFolder = WithSeparator(GV_ProgramDataFolder.get());
    GF_WriteLog(kLogName + QStringLiteral("Extract ") + dataFolder + kVideoRecorderLibraryFile, false);
    GF_ExtractResource(QStringLiteral("VidRecDLL"), kVideoRecorderLibraryFile, dataFolder);
}

void GF_EstraiDLLOpenSSL(bool) {}

void GF_ExtractLanguageFiles() {
    try {
        const QString langFolder = WithSeparator(GV_LangFolder.get());
        for (const QString& name : ExtractedLanguageNames())
            GF_ExtractResource(QStringLiteral("Lang") + name, QStringLiteral("Lang") + name, langFolder);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[GF_ExtractLanguageFiles] EX ") + QString::fromLocal8Bit(e.what()), true);
    }
}
