#include "foundation/ini_document.h"

#include <QSet>

namespace {

// Case folding maps one UTF-16 unit to one, so names of different lengths never match: the
// length test spares the folding of almost every line a lookup passes.
bool SameName(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The name of a section line "[name]" (a missing "]" takes the rest of the line); nullopt when the
// line is no section line.
std::optional<QString> SectionNameOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

}  // namespace

IniDocument::Line IniDocument::ParseLine(const QString& text) {
    Line line{text, {}, {}};
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return line;
    line.key = trimmed.left(equals).trimmed();
    line.value = trimmed.mid(equals + 1).trimmed();
    return line;
}

void IniDocument::setText(const QString& text) {
    // Split by hand, not by a pattern: a pattern engine refuses to match anywhere in text that is
    // not valid UTF-16, and one lone surrogate in a file would make all of it one line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));  // a last line without its end
    setLines(lines);
}

void IniDocument::setLines(const QStringList& lines) {
    FSections.clear();
    FSections.append(Section{});  // lines before the first section
    for (const QString& text : lines) {
        if (const auto name = SectionNameOf(text)) {
            FSections.append(Section{*name, true, text, {}});
            continue;
        }
        FSections.last().lines.append(ParseLine(text));
    }
    if (FSections.first().lines.isEmpty())
        FSections.removeFirst();
}

QStringList IniDocument::lines() const {
    QStringList result;
    for (const Section& section : FSections) {
        if (section.hasHeader)
            result.append(section.header);
        for (const Line& line : section.lines)
            result.append(line.text);
    }
    return result;
}

QString IniDocument::text() const {
    QString result;
    for (const QString& line : lines())
        result += line + QLatin1String("\r\n");
    return result;
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const Section& section : FSections) {
        if (section.hasHeader && SameName(section.name, wanted))
            return &section;
    }
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    const QString wanted = key.trimmed();
    if (!found || wanted.isEmpty())
        return std::nullopt;
    for (const Line& line : found->lines) {
        if (!line.key.isEmpty() && SameName(line.key, wanted))
            return line.value;
    }
    return std::nullopt;
}

bool IniDocument::hasSection(const QString& section) const { return findSection(section) != nullptr; }

QStringList IniDocument::sectionNames() const {
    QStringList names;
    for (const Section& section : FSections) {
        if (section.hasHeader && !names.contains(section.name, Qt::CaseInsensitive))
            names.append(section.name);
    }
    return names;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList keys;
    if (const Section* found = findSection(section)) {
        for (const Line& line : found->lines) {
            if (!line.key.isEmpty() && !keys.contains(line.key, Qt::CaseInsensitive))
                keys.append(line.key);
        }
    }
    return keys;
}

void IniDocument::forEachValue(const ValueVisitor& visit) const {
    QSet<QString> seenSections;
    for (const Section& section : FSections) {
        if (!section.hasHeader)
            continue;
        const QString folded = section.name.toCaseFolded();
        if (seenSections.contains(folded))
            continue;
        seenSections.insert(folded);
        QSet<QString> seenKeys;
        for (const Line& line : section.lines) {
            if (line.key.isEmpty())
                continue;
            const QString key = line.key.toCaseFolded();
            if (seenKeys.contains(key))
                continue;
            seenKeys.insert(key);
            visit(section.name, line.key, line.value);
        }
    }
}

bool IniDocument::IsStorable(const QString& section, const QString& key, const QString& value) {
    const QString trimmedKey = key.trimmed();
    if (HasLineBreak(section) || section.contains(QLatin1Char(']')))
        return false;
    if (trimmedKey.isEmpty() || HasLineBreak(key) || key.contains(QLatin1Char('=')) ||
        trimmedKey.startsWith(QLatin1Char('[')) || trimmedKey.startsWith(QLatin1Char(';')))
        return false;
    return !HasLineBreak(value);
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    if (!IsStorable(section, key, value))
        return false;
    const Line written = ParseLine(key + QLatin1Char('=') + value);
    Section* target = findSection(section);
    if (!target) {
        FSections.append(Section{section.trimmed(), true, QLatin1Char('[') + section + QLatin1Char(']'), {}});
        FSections.last().lines.append(written);
        return true;
    }
    for (Line& line : target->lines) {
        if (!line.key.isEmpty() && SameName(line.key, written.key)) {
            line = written;
            return true;
        }
    }
    // After the section's last line that is not blank, so blank lines between sections stay.
    qsizetype insertAt = target->lines.size();
    while (insertAt > 0 && target->lines.at(insertAt - 1).text.trimmed().isEmpty())
        --insertAt;
    target->lines.insert(insertAt, written);
    return true;
}

void IniDocument::removeKey(const QString& section, const QString& key) {
    Section* found = findSection(section);
    if (!found)
        return;
    found->lines.removeIf([&](const Line& line) { return !line.key.isEmpty() && SameName(line.key, key.trimmed()); });
}

void IniDocument::removeSection(const QString& section) {
    FSections.removeIf([&](const Section& s) { return s.hasHeader && SameName(s.name, section.trimmed()); });
}

int IniTextToInteger(const QString& text, int fallback) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    int number = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = trimmed.mid(2).toInt(&ok, 16);
    else if (trimmed.startsWith(QLatin1Char('$')))
        number = trimmed.mid(1).toInt(&ok, 16);
    else
        number = trimmed.toInt(&ok, 10);
    return ok ? number : fallback;
}
