#include "ui/window_threads.h"

void WindowThreads::hold(WindowThreadSlot Slot, std::shared_ptr<IWindowThread> Thread) {
    std::shared_ptr<IWindowThread>& place = FThreads[size_t(Slot)];
    if (place && place != Thread && !place->StopRequested())
        place->Stop();
    place = std::move(Thread);
}

void WindowThreads::StopAll() {
    for (const std::shared_ptr<IWindowThread>& thread : FThreads)
        if (thread && !thread->StopRequested())
            thread->Stop();
}
