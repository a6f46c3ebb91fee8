#include "foundation/resource_extraction.h"

#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "platform/advisory_file_lock.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <exception>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

const QString kLogName = QStringLiteral("[UN_GlobalFunction.GF_ExtractResource] ");
constexpr qint64 kCopyBlockBytes = 1024 * 1024;

QString JoinFolder(const QString& Folder, const QString& FileName) {
    if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')))
        return Folder + FileName;
    return Folder + QLatin1Char('/') + FileName;
}

// Programs and libraries are run or mapped; everything else is only read.
QFileDevice::Permissions ModeFor(const QByteArray& firstBytes) {
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (firstBytes.startsWith("\x7F" "ELF") || firstBytes.startsWith("#!"))
        return readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return readable;
}

// Another open of ours holds the target: the Windows program could not have created it anew.
// The probe only reads, so a program that runs from the file does not count as holding it.
void RefuseHeldTarget(const QString& Path) {
    const SharedFileOpen probe = AdvisoryFileLock::open(Path, FileAccess::Read, ShareNone, FileCreation::OpenExisting);
    if (probe.error == FileOpenError::SharingViolation)
        throw std::runtime_error(AdvisoryFileLock::errorText(probe.error, probe.systemError).toStdString());
}

// Copies the resource into a new file beside Path and renames it over Path.
void WriteBesideAndReplace(QFile& Resource, const QString& Path) {
    // A relative path would land in whatever folder the process happens to work in.
    if (!QFileInfo(Path).isAbsolute())
        throw std::runtime_error("the target folder is not an absolute path");
    RefuseHeldTarget(Path);
    QTemporaryFile partial(Path + QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        throw std::runtime_error(partial.errorString().toStdString());
    QByteArray firstBytes;
    QByteArray block;
    while (!Resource.atEnd()) {
        block = Resource.read(kCopyBlockBytes);
        if (block.isEmpty() && Resource.error() != QFileDevice::NoError)
            throw std::runtime_error(Resource.errorString().toStdString());
        if (firstBytes.isEmpty())
            firstBytes = block.left(4);
        if (partial.write(block) != block.size())
            throw std::runtime_error(partial.errorString().toStdString());
    }
    if (!partial.flush() || ::fsync(partial.handle()) != 0)
        throw std::runtime_error(partial.errorString().toStdString());
    if (!partial.setPermissions(ModeFor(firstBytes)))
        throw std::runtime_error(partial.errorString().toStdString());
    int systemError = 0;
    const FileOpenError moved = AdvisoryFileLock::move(partial.fileName(), Path, true, &systemError);
    if (moved != FileOpenError::None)
        throw std::runtime_error(AdvisoryFileLock::errorText(moved, systemError).toStdString());
    partial.setAutoRemove(false);
}

}  // namespace

bool GF_ExtractResource(const QString& ResourceName, const QString& FileName, const QString& Folder) {
    const QString path = JoinFolder(Folder, FileName);
    const std::unique_ptr<QFile> resource = OpenRcDataResource(ResourceName);
    if (!resource) {
        GF_WriteLog(kLogName + ResourceName + QStringLiteral(" Resource EX Resource not found"), true);
    } else {
        try {
            WriteBesideAndReplace(*resource, path);
        } catch (const std::exception& e) {
            GF_WriteLog(kLogName + path + QStringLiteral(" File EX ") + QString::fromLocal8Bit(e.what()), true);
        }
    }
    return QFileInfo::exists(path);
}
