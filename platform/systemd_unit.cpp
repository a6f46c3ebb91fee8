#include "platform/systemd_unit.h"

#include "platform/windows_command_line.h"

#include <QStringDecoder>

namespace {

constexpr QLatin1StringView kCommandLineKey("X-ZandrexBinaryPath=");
constexpr QLatin1StringView kDescriptionKey("Description=");
constexpr QLatin1StringView kUserKey("User=");

// systemd expands "%" specifiers in most values; "%%" is a literal percent sign.
QString WithoutSpecifiers(const QString& text) {
    QString escaped = text;
    return escaped.replace(u'%', QStringLiteral("%%"));
}

// One double-quoted word: backslash and quote escaped; for a value systemd expands, "%" and "$"
// doubled so that neither a specifier nor an environment variable is expanded.
QString QuotedWord(const QString& text, bool expandedBySystemd) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            quoted += u'\\';
        if (expandedBySystemd && (c == u'%' || c == u'$'))
            quoted += c;
        quoted += c;
    }
    return quoted + u'"';
}

// Back from QuotedWord for the key only we read (systemd leaves it alone, so only "\\" and "\""
// were escaped there).
std::optional<QString> UnquotedWord(QStringView text) {
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return std::nullopt;
    QString word;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'"')
            return std::nullopt;
        if (c == u'\\') {
            if (i + 2 >= text.size())
                return std::nullopt;
            c = text[++i];
        }
        word += c;
    }
    return word;
}

QString UnescapedSpecifiers(QStringView text) { return text.toString().replace(QStringLiteral("%%"), QStringLiteral("%")); }

}  // namespace

QString SystemdUnitName(const QString& serviceName) { return serviceName + QStringLiteral(".service"); }

QByteArray WriteSystemdUnit(const ServiceConfig& config) {
    QStringList execStart;
    for (const QString& word : SplitWindowsCommandLine(config.binaryPath))
        execStart << QuotedWord(word, true);
    // A trailing backslash would continue the line into the next one.
    QString description = config.displayName;
    while (description.endsWith(u'\\'))
        description.chop(1);
    QString unit = QStringLiteral("[Unit]\nDescription=") + WithoutSpecifiers(description) + QStringLiteral("\n\n[Service]\n");
    // exec: the start request fails when the program cannot run, as a Windows service start does.
    unit += QStringLiteral("Type=exec\nExecStart=") + execStart.join(u' ') + u'\n';
    unit += kCommandLineKey + QuotedWord(config.binaryPath, false) + u'\n';
    unit += QStringLiteral("WorkingDirectory=/\n");
    if (config.account.isEmpty())
        unit += QStringLiteral("Environment=ZANDREX_AS_SYSTEM=1\n");
    else
        unit += kUserKey + config.account + u'\n';
    // Stopping the service ends its own process only: the program instances it started in users'
    // sessions keep running, as they do when a Windows service stops.
    unit += QStringLiteral("KillMode=process\n\n[Install]\nWantedBy=multi-user.target\n");
    return unit.toUtf8();
}

std::optional<ServiceConfig> ReadSystemdUnit(QByteArrayView unit) {
    if (unit.size() > kSystemdUnitMaxBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(unit);
    if (decoder.hasError())
        return std::nullopt;
    ServiceConfig config;
    std::optional<QString> commandLine;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(kCommandLineKey))
            commandLine = UnquotedWord(line.mid(kCommandLineKey.size()));
        else if (line.startsWith(kDescriptionKey))
            config.displayName = UnescapedSpecifiers(line.mid(kDescriptionKey.size()));
        else if (line.startsWith(kUserKey))
            config.account = line.mid(kUserKey.size()).toString();
    }
    if (!commandLine)
        return std::nullopt;
    config.binaryPath = *commandLine;
    return config;
}
