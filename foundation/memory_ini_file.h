#pragma once
// An INI file held in memory and backed by no disk file: the loaded language file and the
// rebranding values are kept in one. Same syntax and name rules as IniFile (section lines,
// "key=value", ";" comments, names without regard to case), but values come back exactly as
// stored, blanks around them removed: no quote stripping and no length cap, since no profile
// function stands between. Reads are const and may run on several threads at once; a change
// needs the only reference (the owner replaces the whole object to load another file). Values
// are read through a hash of the case-folded names, rebuilt after every change, so a lookup in
// a language file of thousands of keys does not walk them all.

#include "foundation/ini_document.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class MemoryIniFile {
public:
    MemoryIniFile() = default;

    // Replaces the content by these lines.
    void SetStrings(const QStringList& lines);
    // Replaces the content by the bytes of an INI file: the byte-order mark selects UTF-16LE,
    // otherwise the bytes are 8-bit (UTF-8) text.
    void LoadFromBytes(const QByteArray& bytes);
    // The content as lines.
    QStringList GetStrings() const { return FDocument.lines(); }
    void Clear();

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    bool SectionExists(const QString& Section) const { return FDocument.hasSection(Section); }
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSection(const QString& Section) const { return FDocument.keys(Section); }
    QStringList ReadSections() const { return FDocument.sectionNames(); }
    QStringList ReadSectionValues(const QString& Section) const;

    // False, with no change, for names or a value that would break the INI syntax.
    bool WriteString(const QString& Section, const QString& Ident, const QString& Value);
    bool WriteInteger(const QString& Section, const QString& Ident, int Value);
    bool WriteBool(const QString& Section, const QString& Ident, bool Value);
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

private:
    void Reindex();
    std::optional<QString> Find(const QString& Section, const QString& Ident) const;

    IniDocument FDocument;
    // Case-folded section name -> case-folded key -> value, as FDocument answers them.
    QHash<QString, QHash<QString, QString>> FIndex;
};
