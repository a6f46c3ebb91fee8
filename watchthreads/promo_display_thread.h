#pragma once
// TTHShowPromoNotifications: every 15 minutes, once the user's data are ready, shows at most one
// due promotional message (promo_message_choice.h) through the main window, on the main thread,
// and counts the display in the user database. The first pass comes 15 minutes after the start.

#include "mainform/main_form_lifetime.h"
#include "mainform/marketing_role.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

struct PromoDisplayParts {
    MainFormHandle<IMarketingRole> window;
    // Runs the display on the main thread and returns when it is done; empty: on the caller's.
    std::function<void(const std::function<void()>&)> onMainThread;
};

class TDBUser;

class TTHShowPromoNotifications {
public:
    static constexpr std::chrono::milliseconds kPeriod{900000};

    explicit TTHShowPromoNotifications(PromoDisplayParts parts);
    ~TTHShowPromoNotifications();
    TTHShowPromoNotifications(const TTHShowPromoNotifications&) = delete;
    TTHShowPromoNotifications& operator=(const TTHShowPromoNotifications&) = delete;

    void Stop();
    bool isTerminated() const { return FStopped.load(); }
    int PassesDone() const { return FPasses.load(); }
    int WaitsStarted() const { return FWaits.load(); }

    // One display pass over the program-wide list with `database`; any thread.
    static void DisplayPass(const PromoDisplayParts& parts, TDBUser& database);

private:
    void Execute(const std::stop_token& stop);

    const PromoDisplayParts FParts;
    std::atomic<bool> FStopped{false};
    std::atomic<int> FPasses{0};
    std::atomic<int> FWaits{0};
    // One of the main window's background watches, a thread on its own long period that the
    // window starts and stops; each pass waits for the main thread.
    std::jthread FThread;  // last: joined before the members above go
};
