#include "foundation/remote_file_listing.h"

#include "foundation/file_name_mask.h"
#include "foundation/program_log.h"
#include "foundation/wire_path.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <limits>
#include <sys/stat.h>

namespace {

TZRTCMediaType mediaTypeOf(MountKind kind) {
    switch (kind) {
    case MountKind::Fixed:
        return dtFixed;
    case MountKind::Removable:
        return dtRemovable;
    case MountKind::Remote:
        return dtRemote;
    case MountKind::Optical:
        return dtCDROM;
    case MountKind::RamDisk:
        return dtRAMDisk;
    }
    return dtUnknown;
}

uint32_t clipped32(uint64_t value) {
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// What the Windows shell would show for the drive root: its label, else where it is mounted, and
// the letter.
QString displayNameOf(const MappedDrive& drive, const TDiskInfo& info) {
    const QString name = info.VolumeLabel.isEmpty() ? drive.mount.mountPoint : info.VolumeLabel;
    return name + QStringLiteral(" (") + drive.letter + QLatin1Char(')');
}

QString folderEntryLine(const QFileInfo& entry) {
    QDateTime written = entry.lastModified();
    qint64 size = entry.isDir() ? 0 : entry.size();
    if (!entry.exists()) {  // a link whose target is gone: the link's own figures
        struct stat info {};
        if (::lstat(QFile::encodeName(entry.filePath()).constData(), &info) == 0)
            written = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
        size = 0;
    }
    return QStringLiteral("F|") + entry.fileName() + QLatin1Char('|') + written.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QLatin1Char('|') + QString::number(ListingAttributes(entry.filePath())) + QLatin1Char('|') + QString::number(size);
}

}  // namespace

uint32_t ListingAttributes(const QString& LocalPath) {
    const QFileInfo info(LocalPath);
    uint32_t attributes = info.isDir() ? FileAttrDirectory : FileAttrArchive;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= FileAttrHidden;
    if (!info.isWritable())
        attributes |= FileAttrReadOnly;
    return attributes;
}

void ListDrivesOrFolder(const QString& Folder, const QString& Mask, QStringList& List) {
    List.append(Folder);
    if (Folder.isEmpty())
        ListDrives(List);
    else
        ListFolderFiles(Folder, Mask, List);
}

bool NameTravelsInListing(const QString& Name) {
    for (const QChar c : Name)
        if (c == QLatin1Char('\\') || c == QLatin1Char('|') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    return true;
}

void ListFolderFiles(const QString& Folder, const QString& Mask, QStringList& List) {
    try {
        const QString local = WirePathToLocal(Folder);
        if (local.isEmpty() || !QFileInfo(local).isDir())
            return;
        QDir folder(local);
        const FileNameMask mask(Mask);  // the peer's mask: never compiled into a pattern
        folder.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        folder.setSorting(QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : folder.entryInfoList()) {
            if (!mask.matches(entry.fileName()))
                continue;
            if (!NameTravelsInListing(entry.fileName())) {
                // Such a name would shift the fields of its line, or split it, for the peer.
                QString shown = entry.fileName().left(300);
                shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
                GF_WriteLog(QStringLiteral("[ListFolderFiles] left out, the name cannot travel: ") + shown, true);
                continue;
            }
            List.append(folderEntryLine(entry));
        }
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[ListFolderFiles] EX ") + QString::fromUtf8(e.what()), true);
    }
}

void ListDrives(QStringList& List) { ListDrives(CurrentDrives(), List); }

void ListDrives(const QList<MappedDrive>& Drives, QStringList& List) {
    for (const MappedDrive& drive : Drives) {
        const TDiskInfo info = GetDiskInfo(drive.mount);
        List.append(QStringLiteral("D|") + drive.letter + QLatin1Char('|') + QString::number(info.Capacity) + QLatin1Char('|') +
                    QString::number(info.FreeSpace) + QLatin1Char('|') + QString::number(int(info.MediaType)) +
                    QLatin1Char('|') + displayNameOf(drive, info));
    }
}

TDiskInfo GetDiskInfo(const QString& Drive) {
    const QList<MappedDrive> drives = CurrentDrives();
    const QString letter = Drive.left(2).toUpper();
    for (const MappedDrive& drive : drives) {
        if (drive.letter == letter)
            return GetDiskInfo(drive.mount);
    }
    TDiskInfo missing;
    missing.MediaType = dtNotExists;
    return missing;
}

TDiskInfo GetDiskInfo(const MountEntry& Mount) {
    TDiskInfo info;
    info.MediaType = mediaTypeOf(Mount.kind);
    info.FileSystem = Mount.fileSystem;
    const VolumeFigures figures = MountTable::queryVolume(Mount);
    info.VolumeLabel = figures.label;
    if (!figures.spaceKnown)
        return info;
    info.BytesPerSector = figures.blockSize % 512 == 0 ? 512 : clipped32(figures.blockSize);
    info.SectorsPerCluster = info.BytesPerSector ? clipped32(figures.blockSize / info.BytesPerSector) : 0;
    info.TotalClusters = clipped32(figures.totalBlocks);
    info.FreeClusters = clipped32(figures.availableBlocks);
    info.Capacity = static_cast<int64_t>(figures.totalBlocks * figures.blockSize);
    info.FreeSpace = static_cast<int64_t>(figures.availableBlocks * figures.blockSize);
    info.Serial = figures.serial;
    const QString hex = QStringLiteral("%1").arg(figures.serial, 8, 16, QLatin1Char('0')).toUpper();
    info.SerialNumber = hex.left(4) + QLatin1Char('-') + hex.mid(4);
    return info;
}
