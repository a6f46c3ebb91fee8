#include "companions/companion_files.h"

#include "foundation/global_vars.h"
#include "foundation/native_library_extraction.h"
#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "foundation/resource_extraction.h"
#include "platform/advisory_file_lock.h"
#include "platform/file_ownership.h"
#include "platform/opened_folder.h"
#include "platform/process_info.h"
#include "platform/user_account.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// Made as the session user when there is one (their rights decide where); otherwise, or where
// that user could not make it, by this process without following a link of anybody else.
void makeFolder(const QString& folder) {
    const QString user = GV_SessionUserName.get();
    if (!user.isEmpty() && FileOwnership::CreateFolderAsUser(folder, user))
        return;
    OpenedFolder::open(folder, true);
}

// Root writes companions into the session user's folder for that user: the folder is taken only
// when it is this process's own, root's, or the session user's.
bool acceptableOwner(uid_t owner) {
    if (owner == ::geteuid() || owner == 0)
        return true;
    const std::optional<UserAccount> user = FindUserAccount(GV_SessionUserName.get());
    return user && user->userId == owner;
}

// The companion's folder held open; invalid (and logged) when it cannot be opened, has a link of
// another user on its way, or belongs to somebody else.
OpenedFolder openFolder(CompanionProgram companion) {
    const QString base = CompanionFiles::folder(companion);
    if (base.isEmpty())
        return {};
    makeFolder(base);
    int systemError = 0;
    OpenedFolder opened = OpenedFolder::open(base, false, &systemError);
    struct stat facts {};
    if (opened.valid() && (::fstat(opened.descriptor(), &facts) != 0 || !acceptableOwner(facts.st_uid))) {
        systemError = EPERM;
        opened = OpenedFolder();
    }
    if (!opened.valid())
        GF_WriteLog(CompanionFiles::logName(companion) + QStringLiteral(" cannot use folder ") + base + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(systemError)),
                    true);
    return opened;
}

// A running copy can be deleted here (its process keeps its own image); one held through the
// advisory locks cannot, and goes aside so that the new copy can take its name.
void clearOldCopy(const QString& logName, const OpenedFolder& folder, const QString& name) {
    struct stat facts {};
    if (!folder.entryInfo(name, facts) || AdvisoryFileLock::removeIn(folder, name) == FileOpenError::None)
        return;
    GF_WriteLog(logName + QStringLiteral(" WARRING cannot delete file ") + folder.pathOf(name), false);
    const QString aside = name + QLatin1Char('_') + QString::number(GV_PID.load());
    if (AdvisoryFileLock::moveIn(folder, name, folder, aside, true) != FileOpenError::None)
        GF_WriteLog(logName + QStringLiteral(" WARRING cannot rename file ") + folder.pathOf(name) + QStringLiteral(" to") +
                        folder.pathOf(aside),
                    false);
}

// Another process that opened the new file through the lock layer (a second instance placing the
// same companion) is given a little time to let it go before the file is started.
constexpr std::chrono::seconds kHeldFileWait{3};

bool placeIn(const OpenedFolder& folder, CompanionProgram companion) {
    const QString name = mainProgramFileName();
    clearOldCopy(CompanionFiles::logName(companion), folder, name);
    const bool placed = GF_ExtractResourceIn(CompanionFiles::resourceName(companion), name, folder);
    // Held as an exclusive open of ours would find it: any open of another through the layer counts.
    AdvisoryFileLock::waitUntilFreeIn(folder, name, FileAccess::ReadWrite, ShareNone, kHeldFileWait);
    return placed;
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
    const OpenedFolder opened = openFolder(companion);
    return opened.valid() && placeIn(opened, companion);
}

}  // namespace CompanionFiles

namespace {

// The monitor list the program and the real-time library load from beside themselves.
const QString kMonitorListLibraryFile = QStringLiteral("libzr_platform_monitors.so");
const QString kRecorderLibraryFile = QStringLiteral("libQUOLVideoRec.so");

// The viewer loads its shared libraries from beside itself, as the program does: the real-time
// library from the program's resources, the monitor list from the program's own folder. Without
// them the viewer cannot start in its folder; without the recorder library (carried when the
// build has it) it only cannot record. A copy a running viewer has mapped keeps its content: the
// new one is renamed over the old name.
void PlaceViewerLibraries(const OpenedFolder& folder) {
    GF_ExtractResourceIn(QStringLiteral("ZANDC"), kRtcLibraryFile, folder);
    if (OpenRcDataResource(QStringLiteral("VidRecDLL")))
        GF_ExtractResourceIn(QStringLiteral("VidRecDLL"), kRecorderLibraryFile, folder);
    const QString programFolder = QFileInfo(IProcessInfo::create()->executablePath()).absolutePath();
    const QString source = QDir(programFolder).filePath(kMonitorListLibraryFile);
    if (!GF_CopyFileIn(source, kMonitorListLibraryFile, folder))
        GF_WriteLog(QStringLiteral("[GF_ExtractZRDesktopViewer] cannot copy ") + source + QStringLiteral(" to ") +
                        folder.pathOf(kMonitorListLibraryFile),
                    true);
}

}  // namespace

void GF_ExtractZRDesktopViewer() {
    if (CompanionFiles::folder(CompanionProgram::DesktopViewer).isEmpty() ||
        !OpenRcDataResource(CompanionFiles::resourceName(CompanionProgram::DesktopViewer)))
        return;
    const OpenedFolder opened = openFolder(CompanionProgram::DesktopViewer);
    if (opened.valid() && placeIn(opened, CompanionProgram::DesktopViewer))
        PlaceViewerLibraries(opened);
}
