#include "desktopcontrol/display_mode_list.h"

#include <QList>
#include <QStringView>

std::vector<TZRTCScreenResolution> ReadDisplayModes(const QString& List, std::vector<int>* Bad) {
    std::vector<TZRTCScreenResolution> modes;
    int seen = 0;
    for (const QStringView item : QStringView(List).split(QLatin1Char('<'), Qt::SkipEmptyParts)) {
        if (++seen > kDisplayModeLimit)
            break;
        const QList<QStringView> parts = item.split(QLatin1Char(':'));
        if (parts.size() == 2 && !parts[1].isEmpty())
            modes.push_back({parts[0].toString(), parts[1].toString()});
        else if (Bad)
            Bad->push_back(int(parts.size()));
    }
    return modes;
}
