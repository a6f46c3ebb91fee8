#include "foundation/resource_extraction.h"

#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "platform/advisory_file_lock.h"
#include "platform/opened_folder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLogName = QStringLiteral("[UN_GlobalFunction.GF_ExtractResource] ");
constexpr qint64 kCopyBlockBytes = 1024 * 1024;
// Fresh names tried for the partial copy before giving up (each one taken means somebody else
// made that name in the folder meanwhile).
constexpr int kPartialNameTries = 8;

QString JoinFolder(const QString& Folder, const QString& FileName) {
    if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')))
        return Folder + FileName;
    return Folder + QLatin1Char('/') + FileName;
}

// Programs and libraries are run or mapped; everything else is only read.
mode_t ModeFor(const QByteArray& firstBytes) {
    if (firstBytes.startsWith("\x7F" "ELF") || firstBytes.startsWith("#!"))
        return 0755;
    return 0644;
}

std::runtime_error SystemError(int error) { return std::runtime_error(std::strerror(error)); }

// The partial copy: a name of its own in the folder, created there and never reached through a
// link. It goes again unless it took its final name.
class PartialFile {
public:
    PartialFile(const OpenedFolder& folder, const QString& fileName) : FFolder(folder) {
        for (int attempt = 0; attempt < kPartialNameTries && FFd < 0; ++attempt) {
            FName = QStringLiteral("%1.%2.part").arg(fileName).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            FFd = folder.openEntry(FName, O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (FFd < 0 && errno != EEXIST)
                throw SystemError(errno);
        }
        if (FFd < 0)
            throw SystemError(EEXIST);
    }
    ~PartialFile() {
        if (FFd >= 0)
            ::close(FFd);
        if (!FPlaced)
            ::unlinkat(FFolder.descriptor(), QFile::encodeName(FName).constData(), 0);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    void write(const QByteArray& block) {
        for (qsizetype done = 0; done < block.size();) {
            const ssize_t written = ::write(FFd, block.constData() + done, size_t(block.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw SystemError(written < 0 ? errno : EIO);
            done += written;
        }
    }

    // Flushed to disk, given its mode, and handed to the folder's owner when root writes into
    // another user's folder (the user's own instance must be able to replace it later).
    void finish(mode_t mode) {
        struct stat folder {};
        if (::fsync(FFd) != 0 || ::fchmod(FFd, mode) != 0 || ::fstat(FFolder.descriptor(), &folder) != 0)
            throw SystemError(errno);
        if (::geteuid() == 0 && folder.st_uid != 0 && ::fchown(FFd, folder.st_uid, folder.st_gid) != 0)
            throw SystemError(errno);
        if (::close(FFd) != 0) {
            FFd = -1;
            throw SystemError(errno);
        }
        FFd = -1;
    }

    void placeAs(const QString& fileName) {
        int systemError = 0;
        const FileOpenError moved = AdvisoryFileLock::moveIn(FFolder, FName, FFolder, fileName, true, &systemError);
        if (moved != FileOpenError::None)
            throw std::runtime_error(AdvisoryFileLock::errorText(moved, systemError).toStdString());
        FPlaced = true;
    }

private:
    const OpenedFolder& FFolder;
    QString FName;
    int FFd = -1;
    bool FPlaced = false;
};

// Copies Source into a new file beside FileName and renames it over FileName, all inside the
// folder held open. The rename refuses a target held through the lock layer without delete
// sharing, which then keeps its content.
void WriteBesideAndReplace(QIODevice& Source, const OpenedFolder& Folder, const QString& FileName) {
    PartialFile partial(Folder, FileName);
    QByteArray firstBytes;
    while (!Source.atEnd()) {
        const QByteArray block = Source.read(kCopyBlockBytes);
        if (block.isEmpty())
            throw std::runtime_error(Source.errorString().toStdString());
        if (firstBytes.isEmpty())
            firstBytes = block.left(4);
        partial.write(block);
    }
    partial.finish(ModeFor(firstBytes));
    partial.placeAs(FileName);
}

bool PlacedAsFile(const OpenedFolder& Folder, const QString& FileName) {
    struct stat info {};
    return Folder.entryInfo(FileName, info) && S_ISREG(info.st_mode);
}

// Writes Source to FileName in Folder; failures are logged under the target's path.
void PlaceIn(QIODevice& Source, const OpenedFolder& Folder, const QString& FileName) {
    try {
        if (!OpenedFolder::isSingleName(FileName))
            throw std::runtime_error("the file name is not a single name");
        WriteBesideAndReplace(Source, Folder, FileName);
    } catch (const std::exception& e) {
        GF_WriteLog(kLogName + Folder.pathOf(FileName) + QStringLiteral(" File EX ") + QString::fromLocal8Bit(e.what()), true);
    }
}

std::unique_ptr<QFile> OpenResource(const QString& ResourceName) {
    std::unique_ptr<QFile> resource = OpenRcDataResource(ResourceName);
    if (!resource)
        GF_WriteLog(kLogName + ResourceName + QStringLiteral(" Resource EX Resource not found"), true);
    return resource;
}

}  // namespace

bool GF_ExtractResource(const QString& ResourceName, const QString& FileName, const QString& Folder) {
    const QString path = JoinFolder(Folder, FileName);
    const std::unique_ptr<QFile> resource = OpenResource(ResourceName);
    // A relative path would land in whatever folder the process happens to work in.
    if (resource && !QDir::isAbsolutePath(Folder)) {
        GF_WriteLog(kLogName + path + QStringLiteral(" File EX the target folder is not an absolute path"), true);
        return false;
    }
    int systemError = 0;
    const OpenedFolder opened = OpenedFolder::open(Folder, false, &systemError);
    if (!opened.valid()) {
        if (resource)
            GF_WriteLog(kLogName + path + QStringLiteral(" File EX ") + QString::fromLocal8Bit(std::strerror(systemError)), true);
        return false;
    }
    if (resource)
        PlaceIn(*resource, opened, FileName);
    return PlacedAsFile(opened, FileName);
}

bool GF_ExtractResourceIn(const QString& ResourceName, const QString& FileName, const OpenedFolder& Folder) {
    if (const std::unique_ptr<QFile> resource = OpenResource(ResourceName))
        PlaceIn(*resource, Folder, FileName);
    return PlacedAsFile(Folder, FileName);
}

bool GF_CopyFileIn(const QString& Source, const QString& FileName, const OpenedFolder& Folder) {
    QFile source(Source);
    if (!source.open(QIODevice::ReadOnly)) {
        GF_WriteLog(kLogName + Folder.pathOf(FileName) + QStringLiteral(" File EX ") + Source + QStringLiteral(": ") +
                        source.errorString(),
                    true);
        return false;
    }
    PlaceIn(source, Folder, FileName);
    return PlacedAsFile(Folder, FileName);
}
