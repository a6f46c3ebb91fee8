#include "apps/remoteprinter/job_document.h"

#include "foundation/update_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

namespace {

constexpr qint64 kCopyBlock = 64 * 1024;
const QString kDocumentSuffix = QStringLiteral(".pdf");

QString NewDocumentName(const QString& jobId) {
    return QStringLiteral("job%1-%2%3")
        .arg(jobId)
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
        .arg(kDocumentSuffix);
}

}  // namespace

StoredJobDocument StoreJobDocument(QIODevice& source, const QString& folder, const QString& jobId) {
    if (!CreatePrivateFolders(folder))
        return {.problem = QStringLiteral("cannot make the job folder ") + folder};
    QFile file(QDir(folder).filePath(NewDocumentName(jobId)));
    // NewOnly: a name somebody placed there first is never written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {.problem = QStringLiteral("cannot create ") + file.fileName() + QStringLiteral(": ") + file.errorString()};
    StoredJobDocument stored{.path = file.fileName()};
    QByteArray block;
    while (!(block = source.read(kCopyBlock)).isEmpty()) {
        if (file.write(block) != block.size()) {
            stored.problem = QStringLiteral("cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString();
            break;
        }
        stored.bytes += block.size();
    }
    if (stored.problem.isEmpty() && !file.flush())
        stored.problem = QStringLiteral("cannot write ") + file.fileName();
    file.close();
    if (!stored.problem.isEmpty() || stored.bytes == 0) {
        QFile::remove(stored.path);
        stored.path.clear();
    }
    return stored;
}

int RemoveStaleJobDocuments(const QString& folder, const QDateTime& olderThan) {
    int removed = 0;
    const QFileInfoList documents =
        QDir(folder).entryInfoList({QStringLiteral("job*") + kDocumentSuffix}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& document : documents)
        if (document.lastModified() < olderThan && QFile::remove(document.filePath()))
            ++removed;
    return removed;
}
