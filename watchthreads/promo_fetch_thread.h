#pragma once
// TTHGetPromoNotifications: fetches the promotional messages from the web API at most once before
// noon and once after noon in a run of the program, and only for an installation used mostly to
// control other computers (asked of the user database once per process). The half-day is marked
// done before the fetch is tried, so a failed fetch is not repeated in the same half-day; the
// window's flags are never cleared, so a run fetches at most twice.

#include "mainform/main_form_lifetime.h"
#include "mainform/marketing_role.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

// True when this installation is used mostly to control other computers; set by the fetch thread,
// read by the window when it decides whether promotions may be shown. Any thread.
extern std::atomic<bool> GV_ControllerUse;

struct PromoFetchParts {
    MainFormHandle<IMarketingRole> window;
    // Whether the marketing site answers; empty: the network check against the API base.
    std::function<bool()> siteResponds;
};

class TTHGetPromoNotifications {
public:
    static constexpr std::chrono::milliseconds kPeriod{10000};

    explicit TTHGetPromoNotifications(PromoFetchParts parts);
    ~TTHGetPromoNotifications();
    TTHGetPromoNotifications(const TTHGetPromoNotifications&) = delete;
    TTHGetPromoNotifications& operator=(const TTHGetPromoNotifications&) = delete;

    void Stop();
    bool isTerminated() const { return FStopped.load(); }
    int WaitsStarted() const { return FWaits.load(); }
    int FetchesTried() const { return FFetches.load(); }

private:
    void Execute(const std::stop_token& stop);
    void Pass(bool& useKnown);
    void GetMarketingMessageList(bool morning);

    const PromoFetchParts FParts;
    std::atomic<bool> FStopped{false};
    std::atomic<int> FWaits{0};
    std::atomic<int> FFetches{0};
    // One of the main window's background watches, a thread on its own period that the window
    // starts and stops; its fetch blocks in a web call.
    std::jthread FThread;  // last: joined before the members above go
};
