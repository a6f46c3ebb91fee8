#include "apps/zandrex_remote_service/configured_display.h"

#include <QList>

std::optional<ConfiguredDisplay> ReadConfiguredDisplay(const QByteArray& iniText) {
    // The INI rules of the profile functions, as far as two keys of one section need them: names
    // without regard to case, blanks around names and values dropped, the first key of a name wins.
    ConfiguredDisplay found;
    bool inService = false;
    bool displaySeen = false;
    bool userSeen = false;
    for (const QByteArray& raw : iniText.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inService = line.compare(QLatin1String("[Service]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inService || equals <= 0 || line.startsWith(u';'))
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (!displaySeen && key.compare(QLatin1String("Display"), Qt::CaseInsensitive) == 0) {
            displaySeen = true;
            found.display = value;
        } else if (!userSeen && key.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0) {
            userSeen = true;
            found.user = value;
        }
    }
    if (found.display.isEmpty())
        return std::nullopt;
    return found;
}
