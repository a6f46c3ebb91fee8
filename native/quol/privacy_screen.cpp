#include "native/quol/privacy_screen.h"

#include "native/quol/gobject_glue.h"
#include "native/quol/privacy_windows.h"
#include "native/quol/x_connection.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quol {

PrivacyScreen::PrivacyScreen(std::string display)
    : FDisplay(std::move(display)), FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PrivacyScreen::~PrivacyScreen() {
    std::jthread thread;
    {
        std::lock_guard guard(FLock);
        FRequest.wanted = false;
        FOn = false;
        thread = std::move(FThread);
    }
    thread.request_stop();
    wake();
    if (thread.joinable())
        thread.join();
    if (FWake >= 0)
        close(FWake);
}

void PrivacyScreen::activate(std::string message, std::string title) {
    std::jthread ended;
    {
        std::lock_guard guard(FLock);
        FRequest = Request{true, std::move(message), std::move(title), FRequest.version + 1};
        FOn = true;
        // A thread ended by a lost server is replaced: the server may be back.
        if (!FRunning) {
            ended = std::move(FThread);
            FRunning = true;
            FThread = std::jthread([this](std::stop_token stop) { run(stop); });
        }
    }
    wake();
}

void PrivacyScreen::deactivate() {
    {
        std::lock_guard guard(FLock);
        if (!FRequest.wanted)
            return;
        FRequest.wanted = false;
        ++FRequest.version;
        FOn = false;
    }
    wake();
}

bool PrivacyScreen::coversScreen() const {
    std::lock_guard guard(FLock);
    return FRequest.wanted || !FWindows.empty();
}

std::vector<unsigned long> PrivacyScreen::windows() const {
    std::lock_guard guard(FLock);
    return FWindows;
}

PrivacyScreen::Request PrivacyScreen::request() const {
    std::lock_guard guard(FLock);
    return FRequest;
}

void PrivacyScreen::publish(std::vector<unsigned long> windows) {
    std::lock_guard guard(FLock);
    FWindows = std::move(windows);
}

void PrivacyScreen::wake() {
    const std::uint64_t one = 1;
    if (FWake >= 0)
        [[maybe_unused]] const auto written = write(FWake, &one, sizeof one);
}

void PrivacyScreen::run(std::stop_token stop) {
    shielded("PrivacyScreen.run", [&] {
        std::atomic<bool> lost{false};
        Display* display = OpenXConnection(FDisplay, "PrivacyScreen.run", &lost);
        if (!display)
            return;
        serve(display, lost, stop);
        std::lock_guard guard(PrivacyWindows::xftLock());
        CloseXConnection(display);
    });
    std::lock_guard guard(FLock);
    FWindows.clear();
    FRequest.wanted = false;
    FOn = false;
    FRunning = false;
}

void PrivacyScreen::serve(Display* display, const std::atomic<bool>& lost, std::stop_token stop) {
    PrivacyWindows windows(display);
    std::uint64_t served = 0;
    while (!stop.stop_requested() && !lost) {
        const Request wanted = request();
        if (wanted.version != served) {
            if (wanted.wanted) {
                // Known to the capture before they are shown, so no frame of the stream is black.
                if (windows.create())
                    publish(windows.ids());
                windows.show(wanted.message, wanted.title);
            } else {
                windows.hide();
                publish({});
            }
            served = wanted.version;
        }
        while (!lost && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            windows.handle(event);
        }
        if (!lost)
            waitForWork(ConnectionNumber(display));
    }
    windows.hide();
}

void PrivacyScreen::waitForWork(int connection) {
    pollfd watched[2] = {{connection, POLLIN, 0}, {FWake, POLLIN, 0}};
    poll(watched, 2, 1000);
    std::uint64_t count = 0;
    if (watched[1].revents & POLLIN)
        [[maybe_unused]] const auto read = ::read(FWake, &count, sizeof count);
}

}  // namespace quol
