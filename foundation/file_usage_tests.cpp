#include "foundation/file_usage_tests.h"

#include "foundation/wire_path.h"
#include "platform/advisory_file_lock.h"

#include "platform/clock.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sys/stat.h>

namespace {

SharedFileOpen OpenExistingForReading(const QString& FileName, uint8_t Share) {
    return AdvisoryFileLock::open(ToLocalPath(FileName), FileAccess::Read, Share, FileCreation::OpenExisting);
}

constexpr qint64 kReadProbeBytes = 65535;

}  // namespace

bool IsFileInUse(const QString& FileName) { return !OpenExistingForReading(FileName, ShareRead); }

bool GF_IsFileInUse(const QString& Path, bool AlsoTestReading) {
    if (Path.isEmpty())
        return false;
    if (OpenExistingForReading(Path, ShareNone))
        return false;
    return AlsoTestReading ? GF_CanReadFile(Path) : true;
}

bool GF_CanReadFile(const QString& Path) {
    const SharedFileOpen opened = OpenExistingForReading(Path, ShareRead | ShareWrite);
    if (!opened)
        return true;
    QByteArray probe(kReadProbeBytes, Qt::Uninitialized);
    return opened.file->read(probe.data(), kReadProbeBytes) < 0;
}

void GF_WaitWhileFileLocked(const QString& Path, int MaxSeconds) {
    if (!QFileInfo::exists(ToLocalPath(Path)))
        return;
    for (int attempt = 0; attempt < MaxSeconds && GF_IsFileInUse(Path, true); ++attempt)
        Clock::sleepFor(std::chrono::seconds(1));
}

bool IsFileLocked(const QString& FileName) {
    return AdvisoryFileLock::open(ToLocalPath(FileName), FileAccess::ReadWrite, ShareNone, FileCreation::OpenExisting).error ==
           FileOpenError::SharingViolation;
}

int64_t GetFileSizeByName(const QString& FileName) {
    struct stat info {};
    const QString local = ToLocalPath(FileName);
    if (local.isEmpty() || ::stat(QFile::encodeName(local).constData(), &info) != 0)
        return -1;
    return S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
}
