#include "foundation/file_system_functions.h"

#include "platform/advisory_file_lock.h"

#include <QFile>

bool FS_DeleteFileForced(const QString& FileName) {
    const FileOpenError first = AdvisoryFileLock::remove(FileName);
    if (first == FileOpenError::None)
        return true;
    QFile file(FileName);
    if (first != FileOpenError::AccessDenied || (file.permissions() & QFileDevice::WriteOwner))
        return false;
    if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser))
        return false;
    return AdvisoryFileLock::remove(FileName) == FileOpenError::None;
}
