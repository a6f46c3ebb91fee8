#include "foundation/memory_ini_file.h"

#include "foundation/ini_text_encoding.h"

void MemoryIniFile::LoadFromBytes(const QByteArray& bytes) {
    FDocument.setText(DecodeIniBytes(bytes).text);
    Reindex();
}

void MemoryIniFile::SetStrings(const QStringList& lines) {
    FDocument.setLines(lines);
    Reindex();
}

void MemoryIniFile::Clear() {
    FDocument.clear();
    Reindex();
}

void MemoryIniFile::EraseSection(const QString& Section) {
    FDocument.removeSection(Section);
    Reindex();
}

void MemoryIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    FDocument.removeKey(Section, Ident);
    Reindex();
}

void MemoryIniFile::Reindex() {
    FIndex.clear();
    FDocument.forEachValue([this](const QString& section, const QString& key, const QString& value) {
        FIndex[section.toCaseFolded()].insert(key.toCaseFolded(), value);
    });
}

std::optional<QString> MemoryIniFile::Find(const QString& Section, const QString& Ident) const {
    const QString key = Ident.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    const auto section = FIndex.constFind(Section.trimmed().toCaseFolded());
    if (section == FIndex.constEnd())
        return std::nullopt;
    const auto value = section->constFind(key.toCaseFolded());
    if (value == section->constEnd())
        return std::nullopt;
    return *value;
}

QString MemoryIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const {
    return Find(Section, Ident).value_or(Default);
}

int MemoryIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
    const auto value = Find(Section, Ident);
    return value ? IniTextToInteger(*value, Default) : Default;
}

bool MemoryIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool MemoryIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    return Find(Section, Ident).has_value();
}

QStringList MemoryIniFile::ReadSectionValues(const QString& Section) const {
    QStringList lines;
    for (const QString& key : FDocument.keys(Section))
        lines.append(key + QLatin1Char('=') + Find(Section, key).value_or(QString()));
    return lines;
}

bool MemoryIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
    if (!FDocument.setValue(Section, Ident, Value))
        return false;
    Reindex();
    return true;
}

bool MemoryIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
    return WriteString(Section, Ident, QString::number(Value));
}

bool MemoryIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}
