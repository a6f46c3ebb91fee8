#pragma once
// The privacy screen of a screen source: black windows over every monitor of the source's
// display, so that nobody at the host sees what the controller does. The windows live on a
// connection of their own, served by a thread of their own; the calls below only leave a request
// for that thread and return at once, from any thread. A lost X server ends the privacy screen,
// never the process; the server itself removes the windows if the process dies.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace quol {

class PrivacyScreen {
public:
    explicit PrivacyScreen(std::string display);
    // Takes the windows down and waits for the thread.
    ~PrivacyScreen();
    PrivacyScreen(const PrivacyScreen&) = delete;
    PrivacyScreen& operator=(const PrivacyScreen&) = delete;

    // Shows the windows with these texts (UTF-8), or changes the texts when they are up.
    void activate(std::string message, std::string title);
    void deactivate();
    // On: asked for and not ended by a lost server. Cheap (asked once per local frame).
    bool isOn() const { return FOn; }
    // Asked for, or windows still up: the capture leaves the privacy windows out meanwhile.
    bool coversScreen() const;
    // The privacy windows as they exist now.
    std::vector<unsigned long> windows() const;

private:
    struct Request {
        bool wanted = false;
        std::string message;
        std::string title;
        std::uint64_t version = 0;
    };
    void run(std::stop_token stop);
    void serve(_XDisplay* display, const std::atomic<bool>& lost, std::stop_token stop);
    Request request() const;
    void publish(std::vector<unsigned long> windows);
    void wake();
    void waitForWork(int connection);

    const std::string FDisplay;
    const int FWake;  // eventfd: a new request, or the stop
    std::atomic<bool> FOn{false};
    mutable std::mutex FLock;  // guards FRequest, FWindows, FRunning and FThread
    Request FRequest;
    std::vector<unsigned long> FWindows;
    bool FRunning = false;
    // An operating-system thread of its own while the windows are up: it blocks in poll() on
    // their X connection and repaints or raises them as soon as the server's events ask; a lost
    // server ends it, and the next activation starts another.
    std::jthread FThread;
};

}  // namespace quol
