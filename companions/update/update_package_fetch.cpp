#include "companions/update/update_package_fetch.h"

#include "companions/update/exec_utility_thread.h"
#include "foundation/message_waits.h"
#include "foundation/update_package.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int64_t kHalfSecond100ns = 5'000'000;
constexpr int kUnpackStep = 10;

// Starts the worker and waits for it, pumping events; `look` runs before each wait.
QString runToEnd(TExecUtilityThread& worker, const std::function<void()>& look) {
    worker.Start();
    while (!worker.bTerminated()) {
        if (look)
            look();
        GF_WaitWithoutBlockinApp(kHalfSecond100ns);
    }
    return worker.sReturnedError();
}

QString download(const QString& link, const QString& target, const UpdateFetchDisplay& display) {
    TExecUtilityThread worker(oDownloadUpdate);
    worker._sLocalFileFullPath = target;
    worker._sRemoteFileUrl = link;
    return runToEnd(worker, [&] {
        if (display.progress)
            display.progress(worker.PercProgress());
    });
}

}  // namespace

QString UpdaterPathBeside(const QString& DestFile) {
    return QDir(QFileInfo(DestFile).absolutePath()).filePath(QString::fromLatin1(kUpdaterFileName));
}

UpdateFetchOutcome FetchUpdatePackage(const QString& Link, const QString& DestFile, const UpdateFetchDisplay& Display) {
    UpdateFetchOutcome outcome;
    if (Link.isEmpty() || DestFile.isEmpty()) {
        outcome = {.downloadFailed = true, .error = QStringLiteral("no update package is announced")};
        return outcome;
    }
    const QString signature = DestFile + QString::fromLatin1(kUpdateSignatureSuffix);
    // What an earlier package of the same day left in the dated folder (its updater above all)
    // must not pass for this one's.
    for (const QFileInfo& file : QDir(QFileInfo(DestFile).absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(file.absoluteFilePath());
    if (Display.step)
        Display.step(UpdateFetchStep::Downloading);
    outcome.error = download(Link, DestFile, Display);
    if (outcome.error.isEmpty())
        outcome.error = download(Link + QString::fromLatin1(kUpdateSignatureSuffix), signature, {});
    if (!outcome.error.isEmpty()) {
        QFile::remove(DestFile);
        outcome.downloadFailed = true;
        return outcome;
    }
    if (Display.step) {
        Display.step(UpdateFetchStep::Downloaded);
        Display.step(UpdateFetchStep::Unpacking);
    }
    TExecUtilityThread worker(oUnzipUpdater);
    worker._zip_file = DestFile;
    worker._signature_file = signature;
    worker._dest_folder = QFileInfo(DestFile).absolutePath();
    worker._zip_password = QString::fromLatin1(kUpdatePackagePassword);
    int progress = 0;
    outcome.error = runToEnd(worker, [&] {
        progress = std::min(progress + kUnpackStep, 100);
        if (Display.progress)
            Display.progress(progress);
    });
    if (outcome.error.isEmpty() && !QFileInfo(UpdaterPathBeside(DestFile)).isFile())
        outcome.error = QStringLiteral("the package holds no updater");
    return outcome;
}
