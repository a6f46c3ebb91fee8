#pragma once
// The data resources the program carries inside its own executable. They play the role of the
// Windows RCDATA resources of the module: each is a Qt resource compiled into the program under
// ":/rcdata/" + its name (a build adds one with zr_embed_rcdata, cmake/ZandrexResources.cmake).
// Names are matched without regard to case, as the module's resource names are.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

// The resource's path inside the program: ":/rcdata/" + Name as the program carries it (the
// carried spelling when a resource matches only without regard to case).
QString RcDataResourcePath(const QString& Name);
// The resource opened for reading, to be copied in blocks; null when the program carries no
// resource of that name. Any thread.
std::unique_ptr<QFile> OpenRcDataResource(const QString& Name);
// The resource's bytes; nullopt when the program carries no resource of that name. Any thread.
std::optional<QByteArray> ReadRcDataResource(const QString& Name);
