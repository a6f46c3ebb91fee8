#include "tests/support/rcdata_resource_fixture.h"

#include "tests/support/file_helpers.h"
#include "tests/support/finished_child_process.h"

#include <QDir>
#include <QLibraryInfo>
#include <QResource>

RcDataResourceFixture::RcDataResourceFixture(const QString& name, const QByteArray& bytes) {
    const QString dataPath = FFolder.filePath(QStringLiteral("data"));
    const QString listPath = FFolder.filePath(QStringLiteral("bundle.qrc"));
    FBundlePath = FFolder.filePath(QStringLiteral("bundle.rcc"));
    const QString list = QStringLiteral("<RCC><qresource prefix=\"/rcdata\"><file alias=\"%1\">data</file></qresource></RCC>\n")
                             .arg(name.toHtmlEscaped());
    if (!WriteWholeFile(dataPath, bytes) || !WriteWholeFile(listPath, list.toUtf8())) {
        FError = QStringLiteral("cannot write into ") + FFolder.path();
        return;
    }
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    // No compression: the fixture must hand the program exactly the bytes it was given. The list
    // names its file relative to itself, so the compiler needs no working folder.
    const FinishedChild compiler =
        RunChildToEnd(rcc, {QStringLiteral("--binary"), QStringLiteral("--no-compress"), QStringLiteral("-o"), FBundlePath, listPath});
    if (compiler.exitCode != 0) {
        FError = rcc + QStringLiteral(" failed (exit %1): ").arg(compiler.exitCode) + QString::fromStdString(compiler.errors);
        return;
    }
    FRegistered = QResource::registerResource(FBundlePath);
    if (!FRegistered)
        FError = QStringLiteral("cannot register ") + FBundlePath;
}

RcDataResourceFixture::~RcDataResourceFixture() {
    if (FRegistered)
        QResource::unregisterResource(FBundlePath);
}
