#pragma once
// How one peer describes its drives and folders to the other: listing lines ("D|" per drive,
// "F|" per folder entry) built on the host when the controller asks for a folder, and the disk
// information behind the drive lines. Folder texts are wire paths (see wire_path.h).

#include "foundation/drive_letters.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The ordinal is the Windows drive-type code (0 to 6).
enum TZRTCMediaType : uint8_t { dtUnknown, dtNotExists, dtRemovable, dtFixed, dtRemote, dtCDROM, dtRAMDisk };

struct TDiskInfo {
    TZRTCMediaType MediaType = dtUnknown;
    uint32_t SectorsPerCluster = 0;
    uint32_t BytesPerSector = 0;
    uint32_t FreeClusters = 0;
    uint32_t TotalClusters = 0;
    uint32_t Serial = 0;
    int64_t Capacity = 0;   // total bytes
    int64_t FreeSpace = 0;  // bytes available to the calling user
    QString VolumeLabel;
    QString SerialNumber;   // "1A2B-3C4D"
    QString FileSystem;
};

// Attribute bits of the listing lines, as a Windows peer reads them.
enum : uint32_t { FileAttrReadOnly = 1, FileAttrHidden = 2, FileAttrDirectory = 16, FileAttrArchive = 32 };

// Adds the folder text as the first line, then the folder's entries, or the drives when the
// folder text is empty. Never fails: what cannot be read is left out.
void ListDrivesOrFolder(const QString& Folder, const QString& Mask, QStringList& List);

// "F|" + name + "|" + last write "yyyymmddhhnnss" (local time) + "|" + attributes + "|" + size for
// every entry of the folder matching Mask (a simple glob, see file_name_mask.h; "*.*" or empty
// for all), "." and ".." left out, sorted by name without regard to case. A folder that does not
// exist adds nothing. A name that cannot travel in a line (holding "\", "|" or a line
// break: possible here, impossible on Windows) is left out with a log line.
void ListFolderFiles(const QString& Folder, const QString& Mask, QStringList& List);

// False for a name holding "\", "|", CR or LF.
bool NameTravelsInListing(const QString& Name);

// "D|" + "C:" + "|" + capacity + "|" + free space + "|" + media type + "|" + display name per drive.
void ListDrives(QStringList& List);
void ListDrives(const QList<MappedDrive>& Drives, QStringList& List);

// The disk information of a drive ("C:"); MediaType dtNotExists for a letter no drive has.
TDiskInfo GetDiskInfo(const QString& Drive);
TDiskInfo GetDiskInfo(const MountEntry& Mount);

// The attribute bits of a local file or folder as the listing lines carry them.
uint32_t ListingAttributes(const QString& LocalPath);
