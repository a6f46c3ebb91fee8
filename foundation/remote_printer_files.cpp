#include "foundation/remote_printer_files.h"

#include "foundation/system_folders.h"
#include "platform/data_roots.h"

QString RemotePrinterProgramPath() { return GetProgramFilesFolder() + QStringLiteral("Remote Printer/VARivozov"); }

QString RemotePrinterJobFolder() { return DataRoots::machineDataFolder() + QStringLiteral("/RemotePrinter"); }
