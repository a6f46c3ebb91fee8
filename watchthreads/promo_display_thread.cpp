#include "watchthreads/promo_display_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/rest_thread.h"
#include "watchthreads/promo_message_choice.h"
#include "watchthreads/stoppable_wait.h"
#include "watchthreads/thread_user_database.h"

namespace {
const QString kPassName = QStringLiteral("[TTHShowPromoNotifications.GetMarketingMessageList] error raised, with message : ");
}

TTHShowPromoNotifications::TTHShowPromoNotifications(PromoDisplayParts parts)
    : FParts(std::move(parts)), FThread([this](std::stop_token stop) { Execute(stop); }) {}

TTHShowPromoNotifications::~TTHShowPromoNotifications() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TTHShowPromoNotifications::Stop() {
    FStopped = true;
    FThread.request_stop();
}

void TTHShowPromoNotifications::Execute(const std::stop_token& stop) {
    GF_WriteLog(QStringLiteral("[TTHShowPromoNotifications.Execute] Start "), false);
    const auto stopped = [this, &stop] { return FStopped.load() || stop.stop_requested(); };
    ThreadUserDatabase database;
    while (!stopped()) {
        if (!WaitUnlessStopped(kPeriod, stopped, &FWaits))
            break;
        if (TDBUser* connection = database.Open())
            DisplayPass(FParts, *connection);
        GF_WriteLog(QStringLiteral("[TTHShowPromoNotifications.Execute] pass %1 done").arg(++FPasses), false);
    }
    database.Close();
    GF_WriteLog(QStringLiteral("[TTHShowPromoNotifications.Execute] Exit "), false);
}

void TTHShowPromoNotifications::DisplayPass(const PromoDisplayParts& parts, TDBUser& database) {
    try {
        if (!parts.window.get(false, [](IMarketingRole& window) { return window.ShowMarketingMessage(); }))
            return;
        const QList<MarketingMessageShown> shown = database.GetAllMarketingMessage();
        // The list this pass took stays whole until the pass ends, whatever a fetch publishes meanwhile.
        const MarketingMessagesSnapshot messages = GV_MarketingMessages.get();
        if (!messages)
            return;
        const PromoChoice choice = ChooseDuePromoMessage({.messages = *messages,
                                                          .shown = shown,
                                                          .operatorLoggedIn = !GV_OperatorInfo.get().sOperatorRole.isEmpty(),
                                                          .nowUtc = UTCNow(),
                                                          .nowLocal = NowDateTime()});
        if (!choice.error.isEmpty()) {
            GF_WriteLog(kPassName + choice.error, true);
            return;
        }
        if (!choice.index)
            return;
        const TMarketingMessages& message = (*messages)[*choice.index];
        const auto show = [&parts, url = message.url] {
            parts.window.with([&url](IMarketingRole& window) { window.ShowMarketingMessageForm(url, false); });
        };
        if (parts.onMainThread)
            parts.onMainThread(show);
        else
            show();
        database.UpdateMarketingMessage(message.id);
    } catch (const std::exception& error) {
        GF_WriteLog(kPassName + QString::fromUtf8(error.what()), true);
    } catch (...) {
        GF_WriteLog(kPassName + QStringLiteral("unknown error"), true);
    }
}
