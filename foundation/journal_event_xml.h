#pragma once
// Turns the system journal's export (journalctl -o json: one JSON object per line) into the
// event-log XML the log export packs: UTF-16 with a byte-order mark, a root element "root" and
// one "Event" element per entry (Time, Priority, Unit, Message). The journal's text is outside
// bytes: lines, fields and the number of entries are bounded, malformed lines are skipped, and
// every text is XML-escaped with the characters XML cannot carry left out.

#include <QByteArray>
#include <QIODevice>
#include <QString>

inline constexpr qint64 kJournalMaxLineBytes = 1 << 20;
inline constexpr qsizetype kJournalMaxMessageChars = 16 * 1024;
inline constexpr qsizetype kJournalMaxFieldChars = 256;

// At most MaxEntries entries, in the order they come.
QByteArray JournalJsonToEventXml(QIODevice& JsonLines, int MaxEntries);

// The document of an event log without entries.
QByteArray EmptyEventXml();

// Text as XML character data: markup characters escaped, characters XML 1.0 forbids dropped.
QString XmlEscapedText(const QString& Text);
