#include "companions/update/update_package_fetch.h"

#include "companions/update/exec_utility_thread.h"
#include "foundation/update_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr std::chrono::milliseconds kLookInterval{500};
constexpr int kUnpackStep = 10;

// The worker's end, told to its caller: it quits the event loop the caller runs meanwhile, and
// wakes a caller waiting without one. The worker's thread tells it under the lock, so the caller
// that saw the end may let the loop and this object go at once.
class WorkerEnd {
public:
    void ended() {
        std::lock_guard guard(FLock);
        FEnded = true;
        if (FLoop)
            QMetaObject::invokeMethod(FLoop, &QEventLoop::quit, Qt::QueuedConnection);
        FWake.notify_all();
    }

    // Runs the calling thread's events, and `look` every kLookInterval, until the end.
    void runEventsUntilEnded(const std::function<void()>& look) {
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            QTimer looks;
            looks.setInterval(kLookInterval);
            QObject::connect(&looks, &QTimer::timeout, &loop, [&look] {
                if (look)
                    look();
            });
            if (enter(&loop)) {
                looks.start();
                loop.exec();
                enter(nullptr);
            }
        }
        // Without an application there are no events to run; and a quitting application ends
        // every event loop before the worker may have ended: the rest of the wait runs without.
        std::unique_lock guard(FLock);
        FWake.wait(guard, [this] { return FEnded; });
    }

private:
    // False, with no loop taken, when the worker has ended already.
    bool enter(QEventLoop* loop) {
        std::lock_guard guard(FLock);
        FLoop = FEnded ? nullptr : loop;
        return FLoop != nullptr;
    }

    std::mutex FLock;  // guards FEnded and FLoop
    std::condition_variable FWake;
    bool FEnded = false;
    QEventLoop* FLoop = nullptr;
};

// Starts the worker and waits for its end with the caller's events running; `look` runs at the
// start and every kLookInterval meanwhile.
QString runToEnd(TExecUtilityThread& worker, const std::function<void()>& look) {
    WorkerEnd end;
    worker.Start([&end] { end.ended(); });
    if (look)
        look();
    end.runEventsUntilEnded(look);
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
