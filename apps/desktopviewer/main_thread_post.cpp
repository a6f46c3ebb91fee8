#include "apps/desktopviewer/main_thread_post.h"

void MainThreadPost::Post(std::function<void()> call) {
    {
        std::lock_guard lock(FLock);
        FCalls.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void MainThreadPost::Drain() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(FLock);
            if (FCalls.empty())
                return;
            call = std::move(FCalls.front());
            FCalls.pop_front();
        }
        call();
    }
}
