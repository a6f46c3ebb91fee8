#include "apps/zandrex_remote_service/service_command.h"

#include "platform/loggable_text.h"

#include <QJsonValue>

namespace {

// How much of an unknown command the refusal shows: enough to recognise a misspelt one.
constexpr qsizetype kShownCommandChars = 64;

// A decimal number in a string value; none when missing, not a string or out of range.
std::optional<uint32_t> NumberValue(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const qulonglong number = value.toString().trimmed().toULongLong(&ok);
    if (!ok || number > 0x7FFFFFFFull)
        return std::nullopt;
    return uint32_t(number);
}

std::optional<ServiceCommand> Refused(QString& whyNot, const QString& why) {
    whyNot = why;
    return std::nullopt;
}

}  // namespace

std::optional<ServiceCommand> ReadServiceCommand(const QJsonObject& Object, QString& WhyNot) {
    const QString command = Object.value(QLatin1String("command")).toString();
    if (command == QLatin1String("CLOSEAREMOTE"))
        return CloseRemoteCommand{NumberValue(Object, "pid").value_or(0)};
    if (command == QLatin1String("STARTINSESSION")) {
        const std::optional<uint32_t> session = NumberValue(Object, "session");
        if (!session || *session == 0)
            return Refused(WhyNot, QStringLiteral("STARTINSESSION without a graphical session"));
        const QJsonValue killPid = Object.value(QLatin1String("killpid"));
        const std::optional<uint32_t> pid = NumberValue(Object, "killpid");
        if (!killPid.isUndefined() && !pid)
            return Refused(WhyNot, QStringLiteral("STARTINSESSION with a bad killpid"));
        return StartInSessionCommand{pid.value_or(0), *session};
    }
    if (command == QLatin1String("MUTLIUSER")) {
        const QString state = Object.value(QLatin1String("state")).toString();
        if (state != QLatin1String("1") && state != QLatin1String("0"))
            return Refused(WhyNot, QStringLiteral("MUTLIUSER with a state other than \"1\" or \"0\""));
        return MultiUserCommand{state == QLatin1String("1")};
    }
    return Refused(WhyNot, QStringLiteral("unknown command \"%1\"").arg(LoggableText(command, kShownCommandChars)));
}
