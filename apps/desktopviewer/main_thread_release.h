#pragma once
// An object of the main thread (a widget) that worker threads hold for a moment too: whichever
// holder lets go of it last, it is destroyed on the main thread, and its owner can wait for that,
// woken by the destruction itself, while the event loop keeps running for the workers that hand
// calls to the main thread before they let go.

#include "apps/desktopviewer/main_thread_post.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class MainThreadRelease {
public:
    MainThreadRelease();  // main thread
    // A holder that lets go afterwards no longer reaches the main thread: its object is left
    // undestroyed (the process is ending) rather than destroyed on a worker thread.
    ~MainThreadRelease();
    MainThreadRelease(const MainThreadRelease&) = delete;
    MainThreadRelease& operator=(const MainThreadRelease&) = delete;

    // Takes Object; its last reference, dropped on any thread, destroys it on the main thread.
    // At most one object per release. Main thread.
    template <class T>
    std::shared_ptr<T> share(T* Object) {
        return std::shared_ptr<T>(Object, [core = FCore](T* object) { LastReferenceGone(core, [object] { delete object; }); });
    }

    // Runs the event loop until the shared object has been destroyed (true), or until Limit has
    // passed on the program's clock (false). Main thread.
    bool waitUntilDestroyed(std::chrono::milliseconds Limit);

private:
    struct Core {
        std::mutex lock;                 // guards post
        MainThreadPost* post = nullptr;  // null once the release is gone
        bool destroyed = false;          // main thread only
    };

    static void LastReferenceGone(const std::shared_ptr<Core>& core, std::function<void()> destroy);

    const std::shared_ptr<Core> FCore = std::make_shared<Core>();
    MainThreadPost FPost;
};
