#pragma once
// The description of copied files that travels between installations (the document the
// file-transfer viewer's CLIPCHANGE becomes: "numfiles" and the entries "file0", "file1", ...,
// each with "filename", "folder", "relativepath", "type", "fSize" and "lastWrite"). It comes from
// a peer or a pipe: the count is not trusted beyond the entries the document really carries, and
// at most kMaxClipboardDescriptionEntries are read. Pure; any thread.

#include <QString>
#include <QStringList>
#include <vector>

inline constexpr int kMaxClipboardDescriptionEntries = 1000;

struct ClipboardDescriptionEntry {
    QString fileName{};      // as written: a peer's name is made bare where it is used
    QString folder{};        // a wire path ("C:\home\u")
    QString relativePath{};  // below the folder's parent, the folder's own name first ("dir\sub")
    QString type{};          // "F" file, "D" folder
    QString size{};          // "fSize" as written
    QString lastWrite{};

    // A file with a name and at least one byte, or a folder with its path: what is worth placing.
    bool worthPlacing() const;
    bool isFile() const { return type == QLatin1String("F"); }
};

// The entries in the document's order; nothing for a text that is no such document.
std::vector<ClipboardDescriptionEntry> ReadClipboardDescription(const QString& description);

// A file's whole wire path: the folder and the name, or, with a relative path, that path below
// the folder's parent.
QString ClipboardEntryWirePath(const QString& folder, const QString& relativePath, const QString& fileName);

// The local files a description of this side's own copy names (plain files worth placing, as
// local paths); what names no local place is left out.
QStringList ClipboardDescriptionLocalFiles(const std::vector<ClipboardDescriptionEntry>& entries);
