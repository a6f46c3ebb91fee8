#pragma once
// The English country names Windows reports for a locale, keyed by the ISO 3166 territory code a
// Linux locale carries. Where the regional server table spells a name its own way, the table's
// spelling is used, since matching that table is what the names are for.

#include <QString>
#include <QStringView>

// Empty for a code the table does not know. `code` is upper case ("BR").
QString windowsCountryNameForTerritory(QStringView code);
