#include "foundation/rcdata_resources.h"

#include <QDir>

namespace {

const QString kRcDataFolder = QStringLiteral(":/rcdata/");

// The carried name that equals Name without regard to case; empty when there is none.
QString CarriedName(const QString& Name) {
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')))
        return QString();
    if (QFile::exists(kRcDataFolder + Name))
        return Name;
    const QStringList carried = QDir(kRcDataFolder).entryList(QDir::Files);
    for (const QString& candidate : carried)
        if (candidate.compare(Name, Qt::CaseInsensitive) == 0)
            return candidate;
    return QString();
}

}  // namespace

QString RcDataResourcePath(const QString& Name) {
    const QString carried = CarriedName(Name);
    return kRcDataFolder + (carried.isEmpty() ? Name : carried);
}

std::unique_ptr<QFile> OpenRcDataResource(const QString& Name) {
    const QString carried = CarriedName(Name);
    if (carried.isEmpty())
        return nullptr;
    auto resource = std::make_unique<QFile>(kRcDataFolder + carried);
    if (!resource->open(QIODevice::ReadOnly))
        return nullptr;
    return resource;
}

std::optional<QByteArray> ReadRcDataResource(const QString& Name) {
    const std::unique_ptr<QFile> resource = OpenRcDataResource(Name);
    if (!resource)
        return std::nullopt;
    return resource->readAll();
}
