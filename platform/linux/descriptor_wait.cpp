#include "platform/linux/descriptor_wait.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>

bool WaitForDescriptor(int descriptor, short events, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{descriptor, events, 0};
        const int ready = ::poll(&watched, 1, int(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}
