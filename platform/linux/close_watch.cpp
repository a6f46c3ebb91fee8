#include "platform/linux/close_watch.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

CloseWatch::CloseWatch(int descriptor, uint32_t extra) : FFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    // The descriptor's own link names the inode it holds, whatever its path has become.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (FFd >= 0 && ::inotify_add_watch(FFd, path.constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | extra) < 0) {
        ::close(FFd);
        FFd = -1;
    }
}

CloseWatch::~CloseWatch() {
    if (FFd >= 0)
        ::close(FFd);
}

uint32_t CloseWatch::waitFor(std::chrono::milliseconds wait) const {
    pollfd entry{FFd, POLLIN, 0};
    if (::poll(&entry, 1, int(std::clamp<int64_t>(wait.count(), 0, INT32_MAX))) <= 0)
        return 0;
    uint32_t seen = 0;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(FFd, buffer.data(), buffer.size());
        if (n <= 0)
            return seen;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            seen |= event->mask;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}
