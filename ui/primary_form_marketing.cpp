// The window's side of the marketing messages: the gate the display thread asks before it shows
// one, and the opening of the pop-up over a shadow laid on the window.

#include "ui/primary_form.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "server/network_functions.h"
#include "server/rest_thread.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/marketing_link.h"
#include "ui/settings/settings_pages.h"
#include "ui/web_pop_browser.h"
#include "watchthreads/promo_fetch_thread.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>

namespace {
// How long the opening waits for the pop-up to say it exists.
constexpr std::chrono::milliseconds kWebPopBrowserWait{36667};
}  // namespace

bool TPrimaryForm::ShowMarketingMessage() {
    if (!GV_ControllerUse.load() || !WebPopBrowser::available())
        return false;
    bool windowAllows = false;
    const auto readWindow = [this, &windowAllows] {
        const QAbstractButton* promotions =
            FSettings ? FSettings->widgets().button(QStringLiteral("scGPToggleSwitch_PromoNotifications")) : nullptr;
        windowAllows = promotions && promotions->isChecked() && !isMinimized() && isVisible();
    };
    if (!FSyncCalls || !FSyncCalls->RunAndWait(readWindow, [this] { return Alive(); }) || !windowAllows)
        return false;
    if (!NF_IsConnToInternetAndSiteRespond(Deployment::endpoints().contentSiteUrl))
        return false;
    const MarketingMessagesSnapshot messages = GV_MarketingMessages.get();
    return messages && !messages->empty();
}

void TPrimaryForm::ShowMarketingMessageForm(const QString& url, bool modal) {
    if (_AdvWebPopBrowserShowing || !WebPopBrowser::available())
        return;
    GF_WriteLog(QStringLiteral("[TPrimaryForm.ShowMarketingMessageForm] START with url ") + url, false);
    try {
        delete FWebPopBrowser.data();
        delete FShadowForm.data();
        const QString page = WithQueryItems(url, QStringLiteral("lang=") + GV_LanguageCode.get());
        FShadowForm = new TShadowForm(this);
        FShadowForm->show();
        FWebPopBrowser = WebPopBrowser::create({.owner = this,
                                                .url = page,
                                                .modal = modal,
                                                .shadow = FShadowForm,
                                                .closed = [this] { _AdvWebPopBrowserShowing = false; }});
        _AdvWebPopBrowserShowing = !FWebPopBrowser.isNull();
        // The pop-up says it exists as it is made, so this wait normally ends at once; it is
        // bounded on the program's clock for a pop-up that never does.
        const IClock::TimePoint deadline = Clock::now() + kWebPopBrowserWait;
        QEventLoop waiting;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &waiting, [this, &waiting, deadline] {
            if (_AdvWebPopBrowserShowing || Clock::now() >= deadline)
                waiting.quit();
        });
        if (!_AdvWebPopBrowserShowing) {
            look.start(10);
            waiting.exec();
        }
        if (!_AdvWebPopBrowserShowing) {
            GF_WriteLog(QStringLiteral("[ShowBrowserFormModal] Timeout scaduto in attesa di chiusura form"), true);
            // No pop-up to close it: the shadow would otherwise dim the window for the rest of the run.
            if (FShadowForm)
                FShadowForm->Chiudi();
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.ShowMarketingMessageForm] error ") + QString::fromUtf8(error.what()) +
                        QStringLiteral(" trying url ") + url,
                    true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.ShowMarketingMessageForm] EX unknown error trying url ") + url, true);
    }
}
