#pragma once
// Packs the program's log folder, with the recent errors of the system's event logs, into a new
// password-protected archive a user can send to support.

#include "foundation/zip_class.h"

#include <QString>
#include <functional>
#include <memory>

// The fixed password of every log archive.
inline constexpr char kLogArchivePassword[] = "kw731-ZTB";

// Writes ProgramName-<four version numbers>_<n>.zip into DestinationFolder (made with its
// parents), n the first number whose file does not exist yet, after exporting "Application",
// "System" and "Microsoft-Windows-Backup" into the log folder (their results do not count). The
// archive's verification is the result; an archiver that raises is logged and gives false. Shows
// the busy cursor meanwhile. Main thread.
bool GF_ExportAllLogs(const QString& DestinationFolder);

namespace LogExportArchiver {
using Factory = std::function<std::unique_ptr<IFolderZipper>()>;
// Replaces the archiver GF_ExportAllLogs creates; an empty factory restores TZIP_CLASS.
void setFactory(Factory factory);
}  // namespace LogExportArchiver
