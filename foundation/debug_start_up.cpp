#include "foundation/debug_start_up.h"

#include "foundation/global_vars.h"
#include "foundation/ini_file.h"
#include "foundation/program_log.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace {

// The priority a raised process runs at.
constexpr int kRaisedNice = -10;
// /proc/self/status is small; more than this is never read.
constexpr qint64 kMaxStatusBytes = 64 * 1024;

}  // namespace

bool GF_IsDebuggerRunning() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.read(kMaxStatusBytes).split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

void GF_SetPriorityHight() {
    if (setpriority(PRIO_PROCESS, 0, kRaisedNice) != 0)
        GF_WriteLog(QStringLiteral("[GF_SetPriorityHight] SetPriorityClass failed: ") +
                        QString::fromLocal8Bit(std::strerror(errno)),
                    true);
}

void GF_SetVarForDebug() {
    const QString folder = GV_ProgramDataFolder.get();
    const QString viewerFile = folder + QStringLiteral("pid_viewer.ini");
    if (QFile::exists(viewerFile)) {
        GV_PID_HostViewer = IniFile(viewerFile).ReadInteger(QStringLiteral("Viewer"), QStringLiteral("pid"), 0);
        if (GV_PID_HostViewer != 0) {
            GF_WriteLog(QStringLiteral("[GF_SetVarForDebug] Host viewer process: %1").arg(GV_PID_HostViewer.load()), true);
            GV_DebugViewerActive = true;
        }
    }
    const QString inboxFile = folder + QStringLiteral("pid_inbox.ini");
    if (GF_IsDebuggerRunning())
        IniFile(inboxFile).WriteInteger(QStringLiteral("remote"), QStringLiteral("pid"), GV_PID);
    else
        QFile::remove(inboxFile);
}
