#include "foundation/journal_event_xml.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

namespace {

bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString bounded(QString text, qsizetype limit) {
    if (text.size() > limit) {
        text.truncate(limit);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// The journal gives a field as a string, or as an array of bytes when it is not valid UTF-8.
QString fieldText(const nlohmann::json& entry, const char* key, qsizetype limit) {
    const auto found = entry.find(key);
    if (found == entry.end())
        return {};
    if (found->is_string())
        return bounded(QString::fromStdString(found->get<std::string>()), limit);
    if (!found->is_array())
        return {};
    QByteArray bytes;
    for (const auto& byte : *found) {
        if (bytes.size() >= limit * 4)
            break;
        if (byte.is_number_unsigned() && byte.get<uint64_t>() <= 0xFF)
            bytes.append(char(byte.get<uint64_t>()));
    }
    return bounded(QString::fromUtf8(bytes), limit);
}

QString entryTime(const nlohmann::json& entry) {
    bool ok = false;
    const qint64 micros = fieldText(entry, "__REALTIME_TIMESTAMP", 32).toLongLong(&ok);
    if (!ok)
        return {};
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString entryUnit(const nlohmann::json& entry) {
    for (const char* key : {"_SYSTEMD_UNIT", "_SYSTEMD_USER_UNIT", "SYSLOG_IDENTIFIER", "_COMM"}) {
        const QString unit = fieldText(entry, key, kJournalMaxFieldChars);
        if (!unit.isEmpty())
            return unit;
    }
    return fieldText(entry, "_TRANSPORT", kJournalMaxFieldChars) == QLatin1String("kernel") ? QStringLiteral("kernel") : QString();
}

void appendElement(QString& xml, const char* name, const QString& text) {
    xml += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + XmlEscapedText(text) + QLatin1String("</") +
           QLatin1String(name) + QLatin1Char('>');
}

void appendEvent(QString& xml, const nlohmann::json& entry) {
    xml += QLatin1String("<Event>");
    appendElement(xml, "Time", entryTime(entry));
    appendElement(xml, "Priority", fieldText(entry, "PRIORITY", kJournalMaxFieldChars));
    appendElement(xml, "Unit", entryUnit(entry));
    appendElement(xml, "Message", fieldText(entry, "MESSAGE", kJournalMaxMessageChars));
    xml += QLatin1String("</Event>\r\n");
}

// One line of at most kJournalMaxLineBytes; the rest of a longer line is read past and the line
// given back empty, so that it is skipped.
QByteArray nextLine(QIODevice& input) {
    QByteArray line = input.readLine(kJournalMaxLineBytes + 1);
    if (line.endsWith('\n') || input.atEnd())
        return line;
    while (!input.atEnd()) {
        const QByteArray rest = input.readLine(kJournalMaxLineBytes + 1);
        if (rest.isEmpty() || rest.endsWith('\n'))
            break;
    }
    return {};
}

QByteArray utf16Document(const QString& body) {
    const QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<root>\r\n") + body +
                             QStringLiteral("</root>\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : document) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

}  // namespace

QString XmlEscapedText(const QString& Text) {
    QString escaped;
    escaped.reserve(Text.size());
    for (const char32_t c : Text.toUcs4()) {
        switch (c) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        case '\'': escaped += QLatin1String("&apos;"); break;
        default:
            if (isXmlCharacter(c))
                escaped += QString::fromUcs4(&c, 1);
        }
    }
    return escaped;
}

QByteArray JournalJsonToEventXml(QIODevice& JsonLines, int MaxEntries) {
    QString body;
    int entries = 0;
    while (entries < MaxEntries && !JsonLines.atEnd()) {
        const QByteArray line = nextLine(JsonLines).trimmed();
        if (line.isEmpty())
            continue;
        const nlohmann::json entry = nlohmann::json::parse(line.constBegin(), line.constEnd(), nullptr, false);
        if (!entry.is_object())
            continue;
        appendEvent(body, entry);
        ++entries;
    }
    return utf16Document(body);
}

QByteArray EmptyEventXml() { return utf16Document(QString()); }
