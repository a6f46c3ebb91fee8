#include "platform/service_record.h"

#include <QList>
#include <QStringDecoder>
#include <limits>
#include <set>

namespace {

QByteArray line(const char* key, const QString& value) { return QByteArray(key) + '=' + value.toUtf8() + '\n'; }

QByteArray line(const char* key, int64_t value) { return QByteArray(key) + '=' + QByteArray::number(qlonglong(value)) + '\n'; }

QByteArray line(const char* key, uint64_t value) { return QByteArray(key) + '=' + QByteArray::number(qulonglong(value)) + '\n'; }

// Strict decimal: digits only (a leading '-' where allowed), within [low, high].
template <class Number>
std::optional<Number> parseNumber(const QString& text, Number low, Number high) {
    bool ok = false;
    if constexpr (std::numeric_limits<Number>::is_signed) {
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || text.startsWith(u'+') || text.contains(u' ') || value < low || value > high)
            return std::nullopt;
        return Number(value);
    } else {
        const qulonglong value = text.toULongLong(&ok);
        if (!ok || text.startsWith(u'+') || text.contains(u' ') || value < low || value > high)
            return std::nullopt;
        return Number(value);
    }
}

std::optional<bool> parseFlag(const QString& text) {
    if (text == u"0")
        return false;
    if (text == u"1")
        return true;
    return std::nullopt;
}

// One key's value into the record; false when the value is not one the key may hold.
bool take(ServiceRecord& record, const QString& key, const QString& value) {
    auto setNumber = [&](auto& field, auto low, auto high) {
        const auto number = parseNumber<std::decay_t<decltype(field)>>(value, low, high);
        if (number)
            field = *number;
        return number.has_value();
    };
    auto setFlag = [&](bool& field) {
        const std::optional<bool> flag = parseFlag(value);
        if (flag)
            field = *flag;
        return flag.has_value();
    };
    if (key == u"name")
        return (record.config.name = value, true);
    if (key == u"displayName")
        return (record.config.displayName = value, true);
    if (key == u"binaryPath")
        return (record.config.binaryPath = value, true);
    if (key == u"account")
        return (record.config.account = value, true);
    if (key == u"program")
        return (record.program = value, true);
    if (key == u"startType")
        return setNumber(record.startType, 0u, 4u);
    if (key == u"processId")
        return setNumber(record.processId, 0u, uint32_t(std::numeric_limits<int32_t>::max()));
    if (key == u"processStartTicks")
        return setNumber(record.processStartTicks, uint64_t(0), std::numeric_limits<uint64_t>::max());
    if (key == u"startedAt")
        return setNumber(record.startedAtNanoseconds, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    if (key == u"deletePending")
        return setFlag(record.deletePending);
    if (key == u"stopRequested")
        return setFlag(record.stopRequested);
    return true;  // a later version's key
}

}  // namespace

QByteArray WriteServiceRecord(const ServiceRecord& record) {
    QByteArray text;
    text += line("name", record.config.name);
    text += line("displayName", record.config.displayName);
    text += line("binaryPath", record.config.binaryPath);
    text += line("account", record.config.account);
    text += line("startType", uint64_t(record.startType));
    text += line("deletePending", uint64_t(record.deletePending));
    text += line("processId", uint64_t(record.processId));
    text += line("processStartTicks", record.processStartTicks);
    text += line("program", record.program);
    text += line("startedAt", record.startedAtNanoseconds);
    text += line("stopRequested", uint64_t(record.stopRequested));
    return text;
}

std::optional<ServiceRecord> ParseServiceRecord(QByteArrayView bytes) {
    if (bytes.size() > kServiceRecordMaxBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    ServiceRecord record;
    std::set<QString> seen;
    const QList<QStringView> lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    for (const QStringView entry : lines) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals <= 0)
            return std::nullopt;
        const QString key = entry.left(equals).toString();
        const QString value = entry.mid(equals + 1).toString();
        if (ServiceManager::hasControlCharacter(key) || ServiceManager::hasControlCharacter(value) || !seen.insert(key).second)
            return std::nullopt;
        if (!take(record, key, value))
            return std::nullopt;
    }
    if (!ServiceManager::isValidName(record.config.name))
        return std::nullopt;
    return record;
}
