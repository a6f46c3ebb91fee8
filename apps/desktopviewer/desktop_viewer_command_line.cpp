#include "apps/desktopviewer/desktop_viewer_command_line.h"

#include "apps/companion/companion_command_line.h"

namespace DesktopViewerCommandLines {

DesktopViewerCommandLine parse(const QStringList& arguments) {
    // The "-key=value" reading is the companions' own; only the keys differ.
    const CompanionCommandLine read = CompanionCommandLines::parse(arguments);
    const auto flag = [&](const char* key) { return read.value(QLatin1String(key)) == QLatin1String("1"); };
    return DesktopViewerCommandLine{
        .id = read.value(QStringLiteral("id")),
        .idHost = read.value(QStringLiteral("idhost")),
        .language = read.value(QStringLiteral("language")),
        .mainPid = read.value(QStringLiteral("pid")).toLongLong(),
        .name = read.value(QStringLiteral("name")),
        .device = read.value(QStringLiteral("device")),
        .rebranded = flag("rebbranded"),
        .customIcon = flag("customicon"),
        .debug = flag("debug"),
        .shareClipboard = flag("shareclipboard"),
        .multiUser = flag("multiuser"),
    };
}

}  // namespace DesktopViewerCommandLines
