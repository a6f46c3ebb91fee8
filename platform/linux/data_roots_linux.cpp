#include "platform/data_roots.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QMutex rootLock;
QString explicitRoot;
bool explicitRootSet = false;

QString joined(const QString& root, const char* sub) { return QDir(root).filePath(QLatin1String(sub)); }

}  // namespace

namespace DataRoots {

QString dataRoot() {
    QMutexLocker lock(&rootLock);
    if (explicitRootSet)
        return explicitRoot;
    return qEnvironmentVariable("ZANDREX_DATA_ROOT");
}

void setDataRoot(const QString& root) {
    QMutexLocker lock(&rootLock);
    explicitRoot = root.isEmpty() ? QString() : QDir(root).absolutePath();
    explicitRootSet = true;
}

QString machineDataFolder() {
    const QString root = dataRoot();
    return root.isEmpty() ? QStringLiteral("/var/lib/zandrex-remote") : joined(root, "machine");
}

QString userDataFolder() {
    const QString root = dataRoot();
    if (!root.isEmpty())
        return joined(root, "user");
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    return joined(base, "zandrex-remote");
}

QString runtimeFolder() {
    const QString root = dataRoot();
    if (!root.isEmpty())
        return joined(root, "run");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStringLiteral("/run/zandrex-remote") : joined(runtime, "zandrex-remote");
}

QString tempFolder() {
    const QString root = dataRoot();
    return root.isEmpty() ? QDir::tempPath() : joined(root, "tmp");
}

QString desktopFolder() {
    const QString root = dataRoot();
    return root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : joined(root, "desktop");
}

QString programFilesFolder() {
    const QString root = dataRoot();
    return root.isEmpty() ? QStringLiteral("/opt") : joined(root, "opt");
}

QString publicDocumentsFolder() {
    const QString root = dataRoot();
    return root.isEmpty() ? QString() : joined(root, "public");
}

QString instanceTag() {
    const QString root = dataRoot();
    if (root.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

}  // namespace DataRoots
