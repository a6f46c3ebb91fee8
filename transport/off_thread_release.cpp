#include "transport/off_thread_release.h"

#include "platform/sequenced_executor.h"

#include <future>

namespace {

SequencedExecutor& Releases() {
    // Lives until the process ends, and is closed and waited for at an ordinary end: holds still
    // queued then are let go by the exiting thread.
    static SequencedExecutor releases(QStringLiteral("releases"));
    return releases;
}

}  // namespace

void ReleaseOffThread(std::shared_ptr<const void> held) {
    // The job does nothing: what it captured is let go on the release thread once it has run.
    if (held)
        Releases().post([held = std::move(held)] {});
}

void WaitForOffThreadReleases() {
    // Shared with the job: a job dropped because the process is ending breaks the promise, which
    // ends the wait as well.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    Releases().post([reached] { reached->set_value(); });
    done.wait();
}
