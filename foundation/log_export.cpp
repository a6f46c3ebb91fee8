#include "foundation/log_export.h"

#include "foundation/event_log_export.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/ui_hooks.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

constexpr int kEventsPerLog = 25;

std::mutex factoryLock;
LogExportArchiver::Factory archiverFactory;  // guarded by factoryLock

std::unique_ptr<IFolderZipper> createArchiver() {
    std::lock_guard lock(factoryLock);
    if (archiverFactory)
        return archiverFactory();
    return std::make_unique<TZIP_CLASS>();
}

class BusyCursorScope {
public:
    BusyCursorScope() { UiHooks::current().SetBusyCursor(true); }
    ~BusyCursorScope() { UiHooks::current().SetBusyCursor(false); }
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};

QString versionDigits() {
    const CT_ProgramVersionInfo version = GV_ProgramVersion.get();
    return QString::number(version.Major) + QString::number(version.Minor) + QString::number(version.Release) +
           QString::number(version.Build);
}

QString freeArchivePath(const QDir& destination) {
    const QString stem = GF_GetProgramNameNoBlanks() + QLatin1Char('-') + versionDigits() + QLatin1Char('_');
    for (int n = 1;; ++n) {
        const QString path = destination.filePath(stem + QString::number(n) + QStringLiteral(".zip"));
        if (!QFileInfo::exists(path))
            return path;
    }
}

void exportEventLogs(const QDir& logFolder) {
    GF_EsportaLogEventiXml(logFolder.filePath(QStringLiteral("Application.xml")), QStringLiteral("Application"), kEventsPerLog, true);
    GF_EsportaLogEventiXml(logFolder.filePath(QStringLiteral("System.xml")), QStringLiteral("System"), kEventsPerLog, true);
    GF_EsportaLogEventiXml(logFolder.filePath(QStringLiteral("Microsoft-Windows-Backup.xml")),
                           QStringLiteral("Microsoft-Windows-Backup"), kEventsPerLog, false);
}

}  // namespace

void LogExportArchiver::setFactory(Factory factory) {
    std::lock_guard lock(factoryLock);
    archiverFactory = std::move(factory);
}

bool GF_ExportAllLogs(const QString& DestinationFolder) {
    const BusyCursorScope busy;
    const QDir destination(DestinationFolder);
    if (!QDir().mkpath(destination.absolutePath())) {
        GF_WriteLog(QStringLiteral("[GF_ExportAllLogs] cannot create ") + DestinationFolder, true);
        return false;
    }
    const QString archive = freeArchivePath(destination);
    const QDir logFolder(GV_ProgramLogPath.get());
    exportEventLogs(logFolder);
    try {
        const std::unique_ptr<IFolderZipper> zipper = createArchiver();
        QString error;
        const bool verified = zipper->ZipFolder({.sFolderToZip = logFolder.absolutePath(),
                                                 .sZipFile = archive,
                                                 .sMask = QStringLiteral("*.*"),
                                                 .iStorePath = ZipStorePath::WithoutDrive,
                                                 .sPassword = QString::fromLatin1(kLogArchivePassword)},
                                                error);
        if (!verified)
            GF_WriteLog(QStringLiteral("[GF_ExportAllLogs] ") + archive + QStringLiteral(": ") + error, true);
        return verified;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_ExportAllLogs] objZip EX ") + CurrentExceptionText(), false);
        return false;
    }
}
