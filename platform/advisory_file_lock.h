#pragma once
// Plays the role of the Windows file-sharing modes: every open of ours goes through it. An open
// states what it does (read, write) and what it lets others do (share read, write, delete); an
// open that clashes with an open already held, in this process or in another, fails with a
// sharing violation, and a delete or move fails while someone holds the file without sharing
// delete. Linux has no such modes, so they are kept as open-file-description locks on a few bytes
// far beyond any real data: cooperative, seen only by opens made through this layer.

#include <QFile>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

class OpenedFolder;

enum class FileAccess : uint8_t { Read = 1, Write = 2, ReadWrite = 3 };

// What others may do while this open is held; combine with |.
enum FileShare : uint8_t { ShareNone = 0, ShareRead = 1, ShareWrite = 2, ShareDelete = 4 };

enum class FileCreation : uint8_t {
    OpenExisting,  // fails with NotFound when the file is missing
    CreateNew,     // fails with AlreadyExists when the file exists
    OpenAlways,    // opens, or creates an empty file; the content is kept
    CreateAlways   // opens or creates, then empties the file (only once the sharing check passed)
};

enum class FileOpenError : uint8_t { None, NotFound, AlreadyExists, SharingViolation, AccessDenied, IsFolder, Other };

struct SharedFileOpen {
    // Open and positioned at 0 on success, null otherwise. Closing or destroying it releases the
    // sharing modes. Use it from one thread at a time.
    std::unique_ptr<QFile> file;
    FileOpenError error = FileOpenError::None;
    int systemError = 0;  // errno of the failing call, 0 when none
    explicit operator bool() const { return file != nullptr; }
};

namespace AdvisoryFileLock {

// Opens `path` (symbolic links followed) with the access and the sharing modes given. Any thread.
SharedFileOpen open(const QString& path, FileAccess access, uint8_t share, FileCreation creation);

// Deletes a file (a symbolic link itself, never its target); SharingViolation while an open
// without ShareDelete holds it. Any thread.
FileOpenError remove(const QString& path, int* systemError = nullptr);

// Moves a file, replacing an existing destination when asked; a move across file systems copies
// and then deletes. SharingViolation while the source, or the destination to be replaced, is held
// without ShareDelete. Any thread.
FileOpenError move(const QString& from, const QString& to, bool replaceExisting, int* systemError = nullptr);

// The same three in a folder held open (opened_folder.h): each name is a single component, a
// symbolic link under it is never followed (an open fails with AccessDenied, ELOOP; a move or
// removal takes the link itself), and nothing leaves the folder whatever its path becomes. A move
// across file systems copies into the destination folder under a temporary name first.
SharedFileOpen openIn(const OpenedFolder& folder, const QString& name, FileAccess access, uint8_t share,
                      FileCreation creation);
FileOpenError removeIn(const OpenedFolder& folder, const QString& name, int* systemError = nullptr);
FileOpenError moveIn(const OpenedFolder& fromFolder, const QString& fromName, const OpenedFolder& toFolder,
                     const QString& toName, bool replaceExisting, int* systemError = nullptr);

// Waits up to Limit (real time) until an open of the name in the folder with the access and
// sharing given would not clash with the opens others hold. True once it would, or when there is
// nothing to probe (no such regular file, or one this process cannot read); false when others still
// hold it at the limit. Woken by the holders' closes, which release their modes: no polling. Any
// thread.
bool waitUntilFreeIn(const OpenedFolder& folder, const QString& name, FileAccess access, uint8_t share,
                     std::chrono::milliseconds limit);

// A short English text for logs.
QString errorText(FileOpenError error, int systemError = 0);

}  // namespace AdvisoryFileLock
