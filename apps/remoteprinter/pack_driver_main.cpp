// Packs the remote printer's driver: the files given into one archive with the password the
// program unpacks it with ("SetupRemotePrinter.zip", which the maker's download server offers).
// Usage: zr_pack_remote_printer_driver <archive> <file>...

#include "foundation/update_package.h"
#include "foundation/zip_class.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        std::fputs("usage: zr_pack_remote_printer_driver <archive> <file>...\n", stderr);
        return 1;
    }
    QTemporaryDir folder;
    for (const QString& file : arguments.mid(1))
        if (!folder.isValid() || !QFile::copy(file, folder.filePath(QFileInfo(file).fileName()))) {
            std::fprintf(stderr, "cannot take %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    QString error;
    TZIP_CLASS zipper;
    if (!zipper.ZipFolder({.sFolderToZip = folder.path(), .sZipFile = arguments[0], .sPassword = QString::fromLatin1(kUpdatePackagePassword)},
                          error)) {
        std::fprintf(stderr, "cannot pack %s: %s\n", arguments[0].toLocal8Bit().constData(), error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
