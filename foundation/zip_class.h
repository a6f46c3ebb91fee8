#pragma once
// The zip archiver: packs a folder's files into a new archive and checks the result, unpacks an
// archive's files into a folder.

#include "foundation/zip_extraction.h"

#include <QString>
#include <cstdint>

// How entry names carry the files' paths.
enum class ZipStorePath : int16_t {
    NoPaths = 0,         // the file name alone
    WithoutDrive = 1,    // the full path without its leading "/"
    WithDrive = 2,       // Linux has no drive: stored as WithoutDrive, never as an absolute name
};

struct TZipFolderRequest {
    QString sFolderToZip{};
    QString sZipFile{};
    QString sMask = QStringLiteral("*.*");
    ZipStorePath iStorePath = ZipStorePath::NoPaths;
    QString sPassword{};  // empty: no encryption; otherwise AES-256 on every entry
};

// What packs a folder; replaceable so that callers can be tested against an archiver that fails.
class IFolderZipper {
public:
    virtual ~IFolderZipper() = default;
    // Writes the archive anew and returns the verification's result; on failure sReturnedError
    // holds why. Never throws in the real archiver.
    virtual bool ZipFolder(const TZipFolderRequest& Request, QString& sReturnedError) = 0;
};

class TZIP_CLASS final : public IFolderZipper {
public:
    // Replaces a file of the archive's name; UTF-8 entry names, Zip64 when needed, the fastest
    // deflate level. Every file of the folder (not of its subfolders) that matches the mask is
    // copied into a work folder first, so logs still being written are packed as they stood and
    // nobody is locked out. After a pause of 500 ms on the program's clock, the archive must
    // exist and every entry must open and read with the password.
    bool ZipFolder(const TZipFolderRequest& Request, QString& sReturnedError) override;

    // ExtractZipEntries (flat, bounded, regular files only, nothing followed), then a pause of
    // 500 ms on the program's clock after a success. False with the reason, nothing thrown.
    bool UnzipFiles(const TUnzipRequest& Request, QString& sReturnedError);

    // False with the translated "The zip file does not exist. Unable to verify" for a missing
    // file, else VerifyArchive; a success clears sReturnedError. No caller compares the number
    // of files, so bCompareNumFiles changes nothing.
    static bool VerifyZipFile(const QString& sZipFileFullPath, QString& sReturnedError, bool bCompareNumFiles,
                              const QString& sPassword);

    // The verification alone: the archive opens, and every entry reads to its end with the
    // password (opening the archive alone checks no password). A truncated or foreign file
    // gives false.
    static bool VerifyArchive(const QString& ZipFile, const QString& Password, QString& sReturnedError);
};
