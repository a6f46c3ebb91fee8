#pragma once
// The INI syntax shared by the INI file on disk and the INI held in memory, line by line as the
// Windows profile functions read it: a section begins with a line "[name]", then "key=value"
// lines; a line beginning with ";" is a comment; blanks around names and values do not count;
// section and key names compare without regard to case; the first of two equal sections or keys
// wins. Every line is kept as it was, so a change rewrites only the line it touches.
// Not thread-safe: one thread changes it at a time (const reads may run in parallel).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class IniDocument {
public:
    IniDocument() = default;
    // Any text is accepted; lines may end with CR LF, LF or CR.
    explicit IniDocument(const QString& text) { setText(text); }

    void setText(const QString& text);
    void setLines(const QStringList& lines);
    QStringList lines() const;
    // The lines, each ended by CR LF; empty for an empty document.
    QString text() const;
    void clear() { FSections.clear(); }

    // The value of key in section with its surrounding blanks removed; nullopt when missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    // Section names in file order (each name once).
    QStringList sectionNames() const;
    // Key names of the section in file order.
    QStringList keys(const QString& section) const;
    // Every value a reader can reach, once, in file order: of two equal sections only the first,
    // of two equal keys in it only the first (what value() answers for that section and key).
    using ValueVisitor = std::function<void(const QString& section, const QString& key, const QString& value)>;
    void forEachValue(const ValueVisitor& visit) const;

    // Sets key in section: the key's line is rewritten as "key=value", or added after the last
    // line of the section, which is added at the end when missing. Returns false and changes
    // nothing when the text could not be read back as written (see IsStorable).
    bool setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    // False for a section name with "]" or a line break, an empty key, a key with "=" or a line
    // break or one that begins with "[" or ";", and a value with a line break: writing them would
    // corrupt the file or smuggle other keys into it.
    static bool IsStorable(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QString text;
        QString key;  // empty unless the line is "key=value"
        QString value;
    };
    struct Section {
        QString name;
        bool hasHeader = false;  // false only for the lines before the first section
        QString header;
        QList<Line> lines;
    };

    static Line ParseLine(const QString& text);
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);

    QList<Section> FSections;
};

// An integer as the INI readers read it: decimal, or hexadecimal after "0x" or "$"; `fallback`
// for anything else.
int IniTextToInteger(const QString& text, int fallback);
