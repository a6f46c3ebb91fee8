#include "foundation/network_file_system.h"

#include "foundation/guarded_value.h"
#include "platform/mount_table.h"

#include <QFile>

namespace {

GuardedValue<QString>& MountTableFile() {
    static GuardedValue<QString> fileName;
    return fileName;
}

// Whether `path` is `mountPoint` or lies below it.
bool LiesUnder(const QString& path, const QString& mountPoint) {
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

}  // namespace

namespace NetworkFileSystem {

bool IsOnNetworkMount(const QString& absolutePath, const QByteArray& mountInfo) {
    qsizetype deepest = -1;
    bool network = false;
    for (const MountEntry& mount : MountTable::parseMountInfo(mountInfo)) {
        if (!LiesUnder(absolutePath, mount.mountPoint) || mount.mountPoint.size() <= deepest)
            continue;
        deepest = mount.mountPoint.size();
        network = mount.kind == MountKind::Remote;
    }
    return network;
}

bool IsOnNetworkMount(const QString& absolutePath) {
    const QString replaced = MountTableFile().get();
    QFile file(replaced.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : replaced);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IsOnNetworkMount(absolutePath, file.read(kMaxMountTableBytes));
}

void setMountTableFileForTests(const QString& fileName) { MountTableFile() = fileName; }

}  // namespace NetworkFileSystem
