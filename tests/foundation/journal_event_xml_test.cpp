#include "foundation/journal_event_xml.h"
#include "tests/support/qt_gtest_printers.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QString decodeUtf16(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

QByteArray convert(QByteArray lines, int maxEntries = 25) {
    QBuffer buffer(&lines);
    buffer.open(QIODevice::ReadOnly);
    return JournalJsonToEventXml(buffer, maxEntries);
}

// Every Event of the document as "Time|Priority|Unit|Message", read by Qt's XML reader.
QStringList events(const QByteArray& document) {
    QXmlStreamReader reader(decodeUtf16(document));
    QStringList found;
    QStringList fields;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() != QLatin1String("root") && reader.name() != QLatin1String("Event"))
            fields.append(reader.readElementText());
        if (reader.isEndElement() && reader.name() == QLatin1String("Event")) {
            found.append(fields.join('|'));
            fields.clear();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return found;
}

}  // namespace

TEST(JournalEventXml, EntriesBecomeEventsUnderRoot) {
    const QByteArray document = convert(
        R"({"__REALTIME_TIMESTAMP":"1765587600000000","PRIORITY":"3","_SYSTEMD_UNIT":"cron.service","MESSAGE":"a <b> & \"c\""})" "\n"
        R"({"PRIORITY":"2","_TRANSPORT":"kernel","MESSAGE":[104,105,255]})" "\n");
    EXPECT_TRUE(decodeUtf16(document).contains("<root>"));
    EXPECT_EQ(events(document), QStringList({"2025-12-13T01:00:00.000Z|3|cron.service|a <b> & \"c\"",
                                             QStringLiteral("|2|kernel|hi\uFFFD")}));
    EXPECT_EQ(events(EmptyEventXml()), QStringList());
}

TEST(JournalEventXml, HostileLinesAreBoundedOrSkipped) {
    QByteArray lines = "not json\n[1,2]\n";
    lines += "{\"MESSAGE\":\"" + QByteArray(kJournalMaxLineBytes + 10, 'a') + "\"}\n";
    lines += "{\"MESSAGE\":\"bell\\u0007 nul\\u0000 end\",\"SYSLOG_IDENTIFIER\":\"" + QByteArray(5000, 'u') + "\"}\n";
    lines += "{\"MESSAGE\":\"" + QByteArray(kJournalMaxMessageChars * 2, 'm') + "\"}\n";
    const QStringList found = events(convert(lines));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], "||" + QString(kJournalMaxFieldChars, 'u') + "|bell nul end");
    EXPECT_EQ(found[1].size(), 3 + kJournalMaxMessageChars);
}

TEST(JournalEventXml, TheNumberOfEntriesIsBounded) {
    QByteArray lines;
    for (int i = 0; i < 40; ++i)
        lines += "{\"MESSAGE\":\"" + QByteArray::number(i) + "\"}\n";
    EXPECT_EQ(events(convert(lines, 25)).size(), 25);
    EXPECT_EQ(XmlEscapedText("'&'"), "&apos;&amp;&apos;");
}
