#pragma once
// What a companion reads from its command line: the "-key=value" pieces the main program writes
// (keys in any case, a value in quotation marks taken without them), the print preview's second
// form "<pid> <file> <title>", and the printer program's "--pid"/"--file" switches.

#include "apps/companion/companion_role.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct CompanionCommandLine {
    QStringList arguments;             // the whole vector, the program path first
    QMap<QString, QString> values;     // lower-case key without dashes -> value
    std::optional<CompanionRole> role; // from "--role=" or the folder name; nothing when unknown
    qint64 mainPid = 0;                // the main program whose pipe to use; 0 when not given
    QString printFile;                 // the preview's positional file or the printer's --file
    QString printTitle;                // the preview's positional title

    QString value(const QString& key) const { return values.value(key.toLower()); }
    // The vector as one line: elements joined by blanks, an element holding a blank in quotation marks.
    QString joined() const;
};

namespace CompanionCommandLines {
CompanionCommandLine parse(const QStringList& arguments);
}
