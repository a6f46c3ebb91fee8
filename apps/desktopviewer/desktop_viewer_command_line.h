#pragma once
// What the desktop viewer reads from the command line the main program writes for it:
//   -id=<own id> -idhost=<host id> -language=<name> -pid=<main program's pid> -name="<shown name>"
//   -device="<host's device kind>" -rebbranded=0|1 -CustomIcon=0|1 -debug=0|1 -shareclipboard=0|1
//   -multiuser=0|1
// Keys in any letter case, a value in quotation marks taken without them; what is missing reads
// empty (a switch: off).

#include <QString>
#include <QStringList>

struct DesktopViewerCommandLine {
    QString id;        // this installation's identifier
    QString idHost;    // the controlled host's identifier
    QString language;
    qint64 mainPid = 0;
    QString name;
    QString device;
    bool rebranded = false;
    bool customIcon = false;
    bool debug = false;
    bool shareClipboard = false;
    bool multiUser = false;
};

namespace DesktopViewerCommandLines {
// `arguments` is the whole vector, the program path first.
DesktopViewerCommandLine parse(const QStringList& arguments);
}
