#include "companions/companion_files.h"

#include "foundation/file_usage_tests.h"
#include "foundation/global_vars.h"
#include "foundation/native_library_extraction.h"
#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "foundation/resource_extraction.h"
#include "platform/advisory_file_lock.h"
#include "platform/file_ownership.h"
#include "platform/process_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

struct CompanionRow {
    CompanionProgram companion;
    const char* resource;
    const char* logName;
    GuardedValue<QString>* folder;
};

const std::array<CompanionRow, 6>& rows() {
    static const std::array<CompanionRow, 6> table{{
        {CompanionProgram::DesktopViewer, "deskviewer", "[GF_StartZRDesktopViewer]", &GV_ControlViewerFolder},
        {CompanionProgram::FileViewer, "reviewer", "[GF_StartFileTransferViewer]", &GV_ViewerFolder},
        {CompanionProgram::InboxViewer, "inboxviewer", "[GF_StartInboxViewer]", &GV_InboxViewerFolder},
        {CompanionProgram::PrintPreview, "VUDaridudAdurova", "[GF_StartVUDaridudAdurova]", &GV_PrinterPreviewFolder},
        {CompanionProgram::Chat, "zrchat", "[GF_StartZRChatExe]", &GV_ChatFolder},
        {CompanionProgram::PipeBridge, "zrfgpb", "[GF_StartPipeBridgeExe]", &GV_BridgeFolder},
    }};
    return table;
}

const CompanionRow& row(CompanionProgram companion) {
    for (const CompanionRow& entry : rows())
        if (entry.companion == companion)
            return entry;
    return rows().front();
}

QString mainProgramFileName() {
    const QString own = GV_AppFileName.get();
    return QFileInfo(own.isEmpty() ? GV_ExeFileName.get() : own).fileName();
}

bool makeFolder(const QString& folder) {
    if (GV_SessionUserName.get().isEmpty())
        return QDir().mkpath(folder);
    return FileOwnership::CreateFolderAsUser(folder, GV_SessionUserName.get()) || QDir().mkpath(folder);
}

// A running copy can be deleted here (its process keeps its own image); one held through the
// advisory locks cannot, and goes aside so that the new copy can take its name.
void clearOldCopy(const QString& logName, const QString& target) {
    if (!QFileInfo::exists(target) || AdvisoryFileLock::remove(target) == FileOpenError::None)
        return;
    GF_WriteLog(logName + QStringLiteral(" WARRING cannot delete file ") + target, false);
    const QString aside = target + QLatin1Char('_') + QString::number(GV_PID.load());
    if (AdvisoryFileLock::move(target, aside, true) != FileOpenError::None)
        GF_WriteLog(logName + QStringLiteral(" WARRING cannot rename file ") + target + QStringLiteral(" to") + aside,
                    false);
}

}  // namespace

namespace CompanionFiles {

QString resourceName(CompanionProgram companion) {
    // The program carries the real desktop viewer and, for tests that need a late, silent or
    // misbehaving viewer, the companion stand-in beside it, chosen by ZR_DESKVIEWER_STAND_IN=1.
    if (companion == CompanionProgram::DesktopViewer && qEnvironmentVariable("ZR_DESKVIEWER_STAND_IN") == QLatin1String("1") &&
        OpenRcDataResource(QStringLiteral("deskviewerstandin")))
        return QStringLiteral("deskviewerstandin");
    return QLatin1String(row(companion).resource);
}

QString logName(CompanionProgram companion) { return QLatin1String(row(companion).logName); }

QString folder(CompanionProgram companion) { return row(companion).folder->get(); }

QString path(CompanionProgram companion) {
    const QString base = folder(companion);
    return base.isEmpty() ? QString() : base + mainProgramFileName();
}

bool prepare(CompanionProgram companion) {
    const QString base = folder(companion);
    const QString target = path(companion);
    if (target.isEmpty())
        return false;
    makeFolder(base);
    clearOldCopy(logName(companion), target);
    GF_ExtractResource(resourceName(companion), mainProgramFileName(), base);
    FileOwnership::GiveToFolderOwner(target);
    GF_WaitWhileFileLocked(target, 3);
    return QFileInfo::exists(target);
}

}  // namespace CompanionFiles

namespace {

// The monitor list the program and the real-time library load from beside themselves.
const QString kMonitorListLibraryFile = QStringLiteral("libzr_platform_monitors.so");

// The viewer loads its shared libraries from beside itself, as the program does: the real-time
// library from the program's resources, the monitor list from the program's own folder. Without
// them the viewer cannot start in its folder.
void PlaceViewerLibraries(const QString& folder) {
    GF_ExtractResource(QStringLiteral("ZANDC"), kRtcLibraryFile, folder);
    const QString programFolder = QFileInfo(IProcessInfo::create()->executablePath()).absolutePath();
    const QString source = QDir(programFolder).filePath(kMonitorListLibraryFile);
    const QString target = QDir(folder).filePath(kMonitorListLibraryFile);
    // A copy a running viewer has mapped keeps its content: the old file is unlinked, not rewritten.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        GF_WriteLog(QStringLiteral("[GF_ExtractZRDesktopViewer] cannot copy ") + source + QStringLiteral(" to ") + target,
                    true);
}

}  // namespace

void GF_ExtractZRDesktopViewer() {
    if (CompanionFiles::folder(CompanionProgram::DesktopViewer).isEmpty() ||
        !OpenRcDataResource(CompanionFiles::resourceName(CompanionProgram::DesktopViewer)))
        return;
    if (CompanionFiles::prepare(CompanionProgram::DesktopViewer))
        PlaceViewerLibraries(CompanionFiles::folder(CompanionProgram::DesktopViewer));
}
