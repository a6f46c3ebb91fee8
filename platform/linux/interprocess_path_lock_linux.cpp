#include "platform/interprocess_path_lock.h"

#include "platform/linux/close_watch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// flock belongs to the open file description, not to the process, so every object opens the
// path itself and objects of one process exclude each other too.
int OpenForLock(const QByteArray& path, bool createFile) {
    int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT && createFile)
        descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return descriptor;
}

}  // namespace

InterprocessPathLock::InterprocessPathLock(const QString& path, Mode mode, std::chrono::milliseconds timeout,
                                           bool createFile) {
    FDescriptor = OpenForLock(path.toLocal8Bit(), createFile);
    if (FDescriptor < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Holders of ours give the lock back by closing their descriptor, which the watch reports: the
    // lock is tried again at each close. Made only once a try failed, and tried again after it, so
    // that a close between that try and the watch is not missed.
    std::optional<CloseWatch> released;
    while (::flock(FDescriptor, operation) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            FError = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            FError = QStringLiteral("timed out");
            return;
        }
        if (!released)
            released.emplace(FDescriptor);
        else if (released->valid())
            released->waitFor(left);
        else
            // No watch (the user's inotify instances are used up): nothing tells of the release,
            // so the lock is tried again in short steps.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(2)));
    }
    FLocked = true;
}

InterprocessPathLock::~InterprocessPathLock() {
    if (FDescriptor >= 0)
        ::close(FDescriptor);  // closing the descriptor releases the lock
}
