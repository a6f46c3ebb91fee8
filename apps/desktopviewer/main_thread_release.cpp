#include "apps/desktopviewer/main_thread_release.h"

#include "foundation/program_log.h"
#include "platform/sequenced_executor.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool OnMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

}  // namespace

MainThreadRelease::MainThreadRelease() {
    std::lock_guard guard(FCore->lock);
    FCore->post = &FPost;
}

MainThreadRelease::~MainThreadRelease() {
    std::lock_guard guard(FCore->lock);
    FCore->post = nullptr;
}

void MainThreadRelease::LastReferenceGone(const std::shared_ptr<Core>& core, std::function<void()> destroy) {
    if (OnMainThread()) {
        destroy();
        core->destroyed = true;
        return;
    }
    std::lock_guard guard(core->lock);
    if (!core->post) {
        GF_WriteLog(QStringLiteral("[MainThreadRelease] the last holder let go after the end: the object is left"), false);
        return;
    }
    core->post->Post([core, destroy = std::move(destroy)] {
        destroy();
        core->destroyed = true;
    });
}

bool MainThreadRelease::waitUntilDestroyed(std::chrono::milliseconds Limit) {
    // Both ends of the wait arrive as calls posted to this thread, each an event that wakes it.
    const auto limitPassed = std::make_shared<bool>(false);
    SequencedExecutor limit(QStringLiteral("MainThreadRelease"));
    limit.postAfter(Limit, [this, limitPassed] { FPost.Post([limitPassed] { *limitPassed = true; }); });
    while (!FCore->destroyed && !*limitPassed)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return FCore->destroyed;
}
