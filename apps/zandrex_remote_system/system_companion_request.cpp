#include "apps/zandrex_remote_system/system_companion_request.h"

#include "platform/windows_command_line.h"

#include <QDir>
#include <QMap>

namespace {

const QString kParametersItem = QStringLiteral("+Parameters:");
const QStringList kRequired{QStringLiteral("Caller"), QStringLiteral("ProgramName"), QStringLiteral("Session"),
                            QStringLiteral("UIA")};
const QStringList kOptional{QStringLiteral("PidToKill"), QStringLiteral("DebugMode")};

std::optional<uint32_t> Number(const QString& text) {
    bool ok = false;
    const uint32_t value = text.toUInt(&ok, 10);
    if (!ok || text.isEmpty() || !text.front().isDigit())
        return std::nullopt;
    return value;
}

std::optional<bool> Flag(const QString& text) {
    if (text == QLatin1String("0") || text == QLatin1String("1"))
        return text == QLatin1String("1");
    return std::nullopt;
}

QString Unquoted(const QString& text) {
    return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')) ? text.mid(1, text.size() - 2)
                                                                                                    : text;
}

// "+Name=value" items before the parameter list; false with whyNot on the first bad one.
bool ReadItems(const QStringList& pieces, QMap<QString, QString>& items, QString& whyNot) {
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString name = equals > 1 && piece.startsWith(QLatin1Char('+')) ? piece.mid(1, equals - 1) : QString();
        if (!kRequired.contains(name) && !kOptional.contains(name)) {
            whyNot = QStringLiteral("unknown item ") + piece;
            return false;
        }
        if (items.contains(name)) {
            whyNot = QStringLiteral("repeated item ") + name;
            return false;
        }
        items.insert(name, Unquoted(piece.mid(equals + 1)));
    }
    for (const QString& name : kRequired) {
        if (!items.contains(name)) {
            whyNot = QStringLiteral("missing item ") + name;
            return false;
        }
    }
    return true;
}

std::optional<QStringList> ReadParameterList(const QStringList& pieces, QString& whyNot) {
    const QString list = pieces.join(QLatin1Char(' ')).mid(kParametersItem.size()).trimmed();
    if (list.size() < 2 || !list.startsWith(QLatin1Char('\'')) || !list.endsWith(QLatin1Char('\''))) {
        whyNot = QStringLiteral("parameter list not in single quotes");
        return std::nullopt;
    }
    return SplitWindowsArguments(list.mid(1, list.size() - 2));
}

}  // namespace

std::optional<SystemCompanionRequest> ParseSystemCompanionRequest(const QStringList& Arguments, QString& WhyNot) {
    qsizetype listStart = -1;
    for (qsizetype i = 0; i < Arguments.size() && listStart < 0; ++i)
        if (Arguments.at(i).startsWith(kParametersItem))
            listStart = i;
    if (listStart < 0) {
        WhyNot = QStringLiteral("missing item Parameters");
        return std::nullopt;
    }
    QMap<QString, QString> items;
    if (!ReadItems(Arguments.mid(0, listStart), items, WhyNot))
        return std::nullopt;
    const std::optional<QStringList> parameters = ReadParameterList(Arguments.mid(listStart), WhyNot);
    if (!parameters)
        return std::nullopt;
    SystemCompanionRequest request;
    request.ProgramName = items.value(QStringLiteral("ProgramName"));
    request.Parameters = *parameters;
    const std::optional<uint32_t> session = Number(items.value(QStringLiteral("Session")));
    const std::optional<bool> uia = Flag(items.value(QStringLiteral("UIA")));
    const std::optional<bool> debugMode = items.contains(QStringLiteral("DebugMode"))
                                              ? Flag(items.value(QStringLiteral("DebugMode")))
                                              : std::optional<bool>(false);
    if (items.contains(QStringLiteral("PidToKill"))) {
        request.PidToKill = Number(items.value(QStringLiteral("PidToKill")));
        if (!request.PidToKill || *request.PidToKill == 0) {
            WhyNot = QStringLiteral("PidToKill is no process id");
            return std::nullopt;
        }
    }
    if (items.value(QStringLiteral("Caller")) != QLatin1String("RPA") || !QDir::isAbsolutePath(request.ProgramName) ||
        !session || !uia || !debugMode) {
        WhyNot = QStringLiteral("bad caller, program path, session or flag");
        return std::nullopt;
    }
    request.Session = *session;
    request.UIA = *uia;
    request.DebugMode = *debugMode;
    return request;
}
