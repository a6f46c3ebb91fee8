#include "watchthreads/promo_fetch_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/session_desktop_tests.h"
#include "platform/clock.h"
#include "server/network_functions.h"
#include "server/rest_functions.h"
#include "server/rest_thread.h"
#include "server/web_api_bases.h"
#include "watchthreads/stoppable_wait.h"
#include "watchthreads/thread_user_database.h"

#include <cmath>

std::atomic<bool> GV_ControllerUse{false};

namespace {
constexpr int kNoon = 12;
const QString kFetchName = QStringLiteral("[TTHGetPromoNotifications.GetMarketingMessageList]");
}  // namespace

TTHGetPromoNotifications::TTHGetPromoNotifications(PromoFetchParts parts)
    : FParts(std::move(parts)), FThread([this](std::stop_token stop) { Execute(stop); }) {}

TTHGetPromoNotifications::~TTHGetPromoNotifications() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHGetPromoNotifications::Stop() {
    FStopped = true;
    FThread.request_stop();
}

void TTHGetPromoNotifications::Execute(const std::stop_token& stop) {
    GF_WriteLog(QStringLiteral("[TTHGetPromoNotifications.Execute] Start "), false);
    const auto stopped = [this, &stop] { return FStopped.load() || stop.stop_requested(); };
    bool useKnown = false;
    while (WaitUnlessStopped(kPeriod, stopped, &FWaits)) {
        try {
            Pass(useKnown);
        } catch (const std::exception& error) {
            GF_WriteLog(QStringLiteral("[TTHGetPromoNotifications.Execute] EX ") + QString::fromUtf8(error.what()), true);
        }
    }
    GF_WriteLog(QStringLiteral("[TTHGetPromoNotifications.Execute]: end"), false);
}

void TTHGetPromoNotifications::Pass(bool& useKnown) {
    if (!GV_UserInfoSet.load())
        return;
    if (!useKnown) {
        ThreadUserDatabase database;
        if (TDBUser* connection = database.Open()) {
            GV_ControllerUse = connection->CheckMostUsageTypeControlOrHost() == QLatin1String("C");
            useKnown = true;
        }
    }
    if (!GV_ControllerUse.load())
        return;
    struct Wanted {
        bool allowed = false, morningDone = true, afternoonDone = true;
    };
    const Wanted wanted = FParts.window.get(Wanted{}, [](IMarketingRole& window) {
        return Wanted{window.GetAllowDownloadMarketingMessageList(), window.GetMorningMarketingMessage(),
                      window.GetAfternoonMarketingMessage()};
    });
    if (!wanted.allowed)
        return;
    const bool morning = Clock::currentDateTime().time().hour() < kNoon;
    if (morning ? !wanted.morningDone : !wanted.afternoonDone)
        GetMarketingMessageList(morning);
}

void TTHGetPromoNotifications::GetMarketingMessageList(bool morning) {
    GF_WriteLog(kFetchName + QStringLiteral(" START "), false);
    ++FFetches;
    try {
        TRestFunctions2_0 rest;
        FParts.window.with([morning](IMarketingRole& window) {
            if (morning)
                window.SetMorningMarketingMessage(true);
            else
                window.SetAfternoonMarketingMessage(true);
        });
        const bool responds =
            FParts.siteResponds ? FParts.siteResponds() : NF_IsConnToInternetAndSiteRespond(WebApiBase());
        if (!responds)
            return;
        GF_WriteLog(kFetchName + QStringLiteral(" inside NF_IsConnToInternetAndSiteRespond "), false);
        const TDateTime today = std::floor(NowDateTime());
        FParts.window.with([today](IMarketingRole& window) {
            if (window.GetDayCheckMarketingMessage() < today)
                window.SetDayCheckMarketingMessage(today);
        });
        rest.SetHostURL(WebApiBase());
        const bool operatorLoggedIn = !GV_OperatorInfo.get().sOperatorRole.isEmpty();
        if (rest.GetAllMarketingMessage(GetOwnFileVersion(), operatorLoggedIn ? 1 : 0)) {
            const auto& list = rest.MarketingMessageList();
            GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>(
                list ? *list : std::vector<TMarketingMessages>{});
            GF_WriteLog(kFetchName + QStringLiteral(" END with %1 messages").arg(list ? list->size() : 0), false);
        }
    } catch (const std::exception& error) {
        GF_WriteLog(kFetchName + QStringLiteral(" error raised, with message : ") + QString::fromUtf8(error.what()),
                    false);
    }
}
