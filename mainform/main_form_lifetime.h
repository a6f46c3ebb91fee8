#pragma once
// How the rest of the program reaches the main window without owning it. The window keeps a
// lifetime record and hands out handles to its roles; a handle runs a call only while the window
// lives, and the window's end waits for calls that other threads have in progress, so no call can
// run into a window that is being destroyed. Dropping a handle never frees the window.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class MainFormLifetime {
public:
    // Starts a call: false once the window has ended. Every true is followed by leave(). Any thread.
    bool enter();
    void leave();
    // No call starts from now on; calls in progress on other threads are waited for (a call of
    // this thread that ends the window is not). Calls made through a handle therefore never wait
    // for the thread that ends the window. Idempotent.
    void end();
    bool alive() const;

private:
    mutable std::mutex FLock;
    std::condition_variable FLeft;
    bool FAlive = true;
    std::map<std::thread::id, int> FCallsInProgress;
};

// A non-owning handle to one role of the main window. Copyable; any thread.
template <class Role>
class MainFormHandle {
public:
    MainFormHandle() = default;
    MainFormHandle(std::weak_ptr<MainFormLifetime> lifetime, Role* role) : FLifetime(std::move(lifetime)), FRole(role) {}

    // Runs call(role) while the window lives; false, without calling, when there is no window.
    template <class Call>
    bool with(Call&& call) const {
        const std::shared_ptr<MainFormLifetime> lifetime = FLifetime.lock();
        if (!lifetime || !FRole || !lifetime->enter())
            return false;
        struct Leave {
            MainFormLifetime& lifetime;
            ~Leave() { lifetime.leave(); }
        } leave{*lifetime};
        std::forward<Call>(call)(*FRole);
        return true;
    }

    // The result of call(role), or `none` when there is no window.
    template <class Result, class Call>
    Result get(Result none, Call&& call) const {
        Result result = std::move(none);
        with([&](Role& role) { result = std::forward<Call>(call)(role); });
        return result;
    }

    // The window has ended or the handle was never given one.
    bool expired() const {
        const std::shared_ptr<MainFormLifetime> lifetime = FLifetime.lock();
        return !lifetime || !FRole || !lifetime->alive();
    }
    void reset() {
        FLifetime.reset();
        FRole = nullptr;
    }

    // The same window through another of its roles.
    template <class Other>
    MainFormHandle<Other> as() const {
        return MainFormHandle<Other>(FLifetime, FRole);
    }

private:
    std::weak_ptr<MainFormLifetime> FLifetime;
    Role* FRole = nullptr;
};

// What an implementer of the window's interface holds: the lifetime record. The implementer calls
// end() first thing in its destructor, before any of its own state goes.
class MainFormLifetimeKeeper {
public:
    MainFormLifetimeKeeper() : FLifetime(std::make_shared<MainFormLifetime>()) {}
    ~MainFormLifetimeKeeper() { FLifetime->end(); }
    MainFormLifetimeKeeper(const MainFormLifetimeKeeper&) = delete;
    MainFormLifetimeKeeper& operator=(const MainFormLifetimeKeeper&) = delete;

    std::weak_ptr<MainFormLifetime> weak() const { return FLifetime; }
    void end() { FLifetime->end(); }

private:
    std::shared_ptr<MainFormLifetime> FLifetime;
};
