#include "apps/companion/companion_command_line.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString unquoted(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

bool isDecimal(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// "-key=value", "--key=value", or "--key value" (the switch's value in the next element).
void readSwitches(const QStringList& arguments, QMap<QString, QString>& values) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        QString key = argument;
        while (key.startsWith(QLatin1Char('-')))
            key.remove(0, 1);
        const int equals = key.indexOf(QLatin1Char('='));
        if (equals >= 0)
            values.insert(key.left(equals).toLower(), unquoted(key.mid(equals + 1)));
        else if (argument.startsWith(QLatin1String("--")) && i + 1 < arguments.size())
            values.insert(key.toLower(), unquoted(arguments[++i]));
        else
            values.insert(key.toLower(), QString());
    }
}

}  // namespace

QString CompanionCommandLine::joined() const {
    QStringList pieces;
    for (const QString& argument : arguments)
        pieces << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    return pieces.join(QLatin1Char(' '));
}

namespace CompanionCommandLines {

CompanionCommandLine parse(const QStringList& arguments) {
    CompanionCommandLine line;
    line.arguments = arguments;
    readSwitches(arguments, line.values);
    if (line.values.contains(QStringLiteral("role")))
        line.role = CompanionRoles::fromWord(line.values.value(QStringLiteral("role")));
    else if (!arguments.isEmpty())
        line.role = CompanionRoles::fromFolderName(QFileInfo(arguments.first()).absoluteDir().dirName());

    line.mainPid = line.values.value(QStringLiteral("pid")).toLongLong();
    line.printFile = line.values.value(QStringLiteral("file"));
    if (arguments.size() >= 2 && isDecimal(arguments[1])) {
        // The print preview's second form: <pid> "<file>" "<title>".
        line.mainPid = arguments[1].toLongLong();
        line.printFile = unquoted(arguments.value(2));
        line.printTitle = unquoted(arguments.value(3));
    }
    return line;
}

}  // namespace CompanionCommandLines
