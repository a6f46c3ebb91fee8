#include "tools/localservice/sconf_writer.h"

#include "foundation/ini_file.h"

#include <QDir>
#include <QFile>

bool WriteSConf(const QString& folder, const SConfEndpoints& endpoints) {
    const QString path = QDir(folder).filePath(QStringLiteral("SConf.ini"));
    QFile::remove(path);  // nothing of an earlier service's file may stay
    IniFile ini(path);
    const int port = endpoints.port;
    // An IPv6 address is written in brackets, as a URL holds it.
    const QString host = endpoints.host.contains(u':') ? u'[' + endpoints.host + u']' : endpoints.host;
    if (!endpoints.contentSiteUrl.isEmpty() &&
        !ini.WriteString(QStringLiteral("ContentSite"), QStringLiteral("URL"), endpoints.contentSiteUrl))
        return false;
    return ini.WriteString(QStringLiteral("ServerWebSocket"), QStringLiteral("URL"), host) &&
           ini.WriteInteger(QStringLiteral("ServerWebSocket"), QStringLiteral("port"), port) &&
           ini.WriteString(QStringLiteral("ServerWebSocket"), QStringLiteral("path"), endpoints.signallingPath) &&
           ini.WriteString(QStringLiteral("RestAPI"), QStringLiteral("URL"), QStringLiteral("https://") + host) &&
           ini.WriteInteger(QStringLiteral("RestAPI"), QStringLiteral("port"), port) &&
           ini.WriteString(QStringLiteral("RestAPI"), QStringLiteral("path"), QString()) &&
           ini.WriteString(QStringLiteral("RestAPIAuth"), QStringLiteral("URL"), QStringLiteral("https://") + host) &&
           ini.WriteInteger(QStringLiteral("RestAPIAuth"), QStringLiteral("port"), port) &&
           ini.WriteString(QStringLiteral("RestAPIAuth"), QStringLiteral("path"), QStringLiteral("/rest")) &&
           ini.WriteString(QStringLiteral("TLS"), QStringLiteral("CAFile"), endpoints.caFilePath);
}
