#pragma once
// The PREPARECLIPFILE line for the file-transfer viewer, built from a peer's clipboard
// description (its CLIPCHANGE document: "numfiles" and the entries "file0", "file1", ...). The
// description is the peer's: its count is not trusted beyond the entries it really carries, and
// any text gives either a single-line JSON object or nothing. Any thread.

#include <QString>

struct PrepareClipFileContext {
    QString utilsPath{};  // the clipboard utility of the companion folder
    QString peer{};       // the clipboard's sender
    QString ownId{};      // this program's identifier
    QString device{};     // the sender's device type ("PC", ...)
};

struct PrepareClipFile {
    enum class Outcome { NotAnObject, NoCount, NoFiles, BuildFailed, Built };
    Outcome outcome = Outcome::NotAnObject;
    qint64 numfiles = 0;  // "numfiles" as an integer (0 when not a number)
    QString line{};       // Built: the message
    QString error{};      // BuildFailed: why
};

// One object per entry worth placing (a file with a name and at least one byte, or a folder with
// its path), keys "idfile" (files only: the transfer identifier both peers compute, with an empty
// destination), "folder" and "relativepath" (when not empty), "filename", "filesize", "type",
// "lastWRite". A count below 1 gives NoFiles.
PrepareClipFile BuildPrepareClipFile(const QString& description, const PrepareClipFileContext& context);
