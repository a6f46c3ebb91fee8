// The main window's marketing gate and pop-up, with the real browser engine on an X server of its
// own: the window is logged in at the local service, which gives the message list (its marketing
// fixture, fetched as the fetch thread fetches it) and serves the pages on loopback.

#include "foundation/db_user.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/main_thread_call.h"
#include "foundation/session_desktop_tests.h"
#include "server/rest_functions.h"
#include "server/rest_thread.h"
#include "server/web_api_bases.h"
#include "tests/support/fake_network_online_state.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/program_databases.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/marketing_list.h"
#include "ui/settings/settings_pages.h"
#include "ui/web_pop_browser.h"
#include "ui/webpopup/adv_web_pop_browser.h"
#include "watchthreads/promo_display_thread.h"
#include "watchthreads/promo_fetch_thread.h"
#include "watchthreads/thread_user_database.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QByteArray kPage = "<!DOCTYPE html><html><head><title>offer</title></head>"
                         "<body style=\"margin:0;background:#10a0f0\">offer</body></html>";

class PrimaryFormMarketing : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        WebPopBrowser::install([](const WebPopBrowserParts& parts) -> QWidget* { return new TAdvWebPopBrowser(parts); });
        Deployment::setEndpointsForTests({.contentSiteUrl = Site()});
        Service.setOverride(QStringLiteral("GET"), QStringLiteral("/"), {.body = "home", .contentType = "text/html"});
        Service.setOverride(QStringLiteral("GET"), QStringLiteral("/promo/1"), {.body = kPage, .contentType = "text/html"});
        FLanguageCode = GV_LanguageCode.get();
        GV_LanguageCode = QStringLiteral("de");
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        // Every condition of the gate holds; each case takes one away.
        GV_ControllerUse = true;
        PromotionSwitch()->setChecked(true);
        ASSERT_TRUE(FetchList(R"({"marketing_notifications":[{"id":"1","url":")" + Site().toUtf8() +
                              R"(promo/1","event_code":"JOBS","enabled":"true","receiver_type":"0","occurrences":"1",
                              "message_type":"1","priority":"1","dt_start_utc":"2020-01-01 00:00:00",
                              "dt_end_utc":"2099-01-01 00:00:00","scheduling":"","version_remote_start":"",
                              "version_remote_end":""}]})"));
    }
    void TearDown() override {
        Window.reset();
        WebPopBrowser::install({});
        GV_ControllerUse = false;
        GV_UserInfoSet = false;
        GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>();
        GV_LanguageCode = FLanguageCode;
        Deployment::restoreEndpoints();
        WindowAtLocalServiceTest::TearDown();
    }

    QString Site() const { return QStringLiteral("https://127.0.0.1:%1/").arg(Service.port()); }
    QAbstractButton* PromotionSwitch() const {
        return Window->settings().widgets().button(QStringLiteral("scGPToggleSwitch_PromoNotifications"));
    }
    // The service's marketing fixture set as its hook sets it, then fetched as the fetch thread
    // fetches it: published only when the whole list was read.
    bool FetchList(const QByteArray& fixture) {
        const bool set = Service.onServiceThread([&fixture](LocalServiceCore& core) {
            const auto messages = ParseMarketingFixture(fixture);
            if (messages)
                core.state().marketing = *messages;
            return messages.has_value();
        });
        TRestFunctions2_0 rest;
        rest.SetHostURL(WebApiBase());
        if (rest.GetAllMarketingMessage(GetOwnFileVersion(), 0) && rest.MarketingMessageList())
            GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>(*rest.MarketingMessageList());
        return set;
    }
    // The gate asked as the display thread asks it: from a thread of its own.
    bool Gate() {
        std::future<bool> answer = std::async(std::launch::async, [this] { return Window->ShowMarketingMessage(); });
        EXPECT_TRUE(PumpQtUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 30s));
        return answer.get();
    }
    static bool ShowsPage(QWidget* popup) {
        auto* browser = static_cast<TAdvWebPopBrowser*>(popup);
        return browser && browser->isVisible() && browser->page()->title() == QLatin1String("offer");
    }

    FakeNetworkOnlineState Online{true};
    std::unique_ptr<TPrimaryForm> Window;
    QString FLanguageCode;
};

TEST_F(PrimaryFormMarketing, TheGateOpensOnlyWhenEveryConditionHolds) {
    EXPECT_TRUE(Gate()) << "flag, switch, window shown and not minimised, site answering, list fetched";

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString silentSite = QStringLiteral("https://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    const struct {
        const char* name;
        std::function<void()> take;
        std::function<void()> giveBack;
    } cases[] = {
        {"promotion flag clear", [] { GV_ControllerUse = false; }, [] { GV_ControllerUse = true; }},
        {"switch off", [this] { PromotionSwitch()->setChecked(false); }, [this] { PromotionSwitch()->setChecked(true); }},
        {"window minimised", [this] { Window->showMinimized(); }, [this] { Window->showNormal(); }},
        {"window hidden", [this] { Window->hide(); }, [this] { Window->show(); }},
        {"site not answering", [&] { Deployment::setEndpointsForTests({.contentSiteUrl = silentSite}); },
         [this] { Deployment::setEndpointsForTests({.contentSiteUrl = Site()}); }},
        {"off line", [this] { Online.setConnected(false); }, [this] { Online.setConnected(true); }},
        {"no list fetched", [] { GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>(); }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = GV_MarketingMessages.get();
        c.take();
        PumpQtUntil([] { return false; }, 200ms);
        EXPECT_FALSE(Gate());
        c.giveBack();
        GV_MarketingMessages = list;
        PumpQtUntil([] { return false; }, 200ms);
        EXPECT_TRUE(Gate()) << "given back";
    }

    // A malformed list from the service is not published: the gate stays shut.
    GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>();
    Service.setOverride(QStringLiteral("GET"), QStringLiteral("/rest/api/messages/marketing"),
                        {.body = R"({"marketing_notifications":[{"id":"1","url":"https://x/","priority":"high"}]})"});
    FetchList(R"({"marketing_notifications":[]})");
    EXPECT_FALSE(Gate());
}

TEST_F(PrimaryFormMarketing, ThePopUpShowsTheServedPageOverItsShadowAndASecondRequestIsIgnored) {
    ASSERT_TRUE(Gate());
    Window->ShowMarketingMessageForm(Site() + QStringLiteral("promo/1"), false);
    QWidget* popup = Window->webPopBrowser();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(Window->shadowForm(), nullptr);
    EXPECT_TRUE(Window->shadowForm()->isVisible());
    ASSERT_TRUE(PumpQtUntil([&] { return ShowsPage(popup); }, 60s));
    EXPECT_EQ(QUrlQuery(static_cast<TAdvWebPopBrowser*>(popup)->page()->url()).queryItemValue(QStringLiteral("lang")),
              QStringLiteral("de"));
    EXPECT_LE((popup->geometry().center() - Window->frameGeometry().center()).manhattanLength(), 2);
    // On the screen, for the reviewer: the window, its shadow and the pop-up over them.
    PumpQtUntil([] { return false; }, 500ms);
    const QString folder = QDir::temp().filePath(QStringLiteral("zr_dialog_pictures"));
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("marketing_pop_up.png")), "PNG");

    Window->ShowMarketingMessageForm(Site() + QStringLiteral("promo/1"), false);
    EXPECT_EQ(Window->webPopBrowser(), popup) << "ignored while one shows";

    static_cast<TAdvWebPopBrowser*>(popup)->scGPCharGlyphButton_CloseClick();
    EXPECT_EQ(Window->webPopBrowser(), nullptr);
    EXPECT_FALSE(Window->shadowForm()->isVisible()) << "the shadow goes with it";
    Window->ShowMarketingMessageForm(Site() + QStringLiteral("promo/1"), false);
    EXPECT_NE(Window->webPopBrowser(), nullptr) << "once closed, the next request opens a new one";
}

TEST_F(PrimaryFormMarketing, TheDisplayThreadsPassShowsTheDueMessageInThePopUp) {
    // One pass of the display thread as it runs every 15 minutes: its own database connection,
    // the gate asked from its thread, the pop-up opened on the main thread.
    TDBUser* const windowsUserDatabase = GV_UserDB;
    TDBUser* const windowsSystemDatabase = GV_SystemDB;
    ProgramDatabases databases;
    ASSERT_EQ(databases.Install(), QString());
    const QString userFolder = GV_UserFolder.get();
    GV_UserFolder = databases.UserFolder.path() + QStringLiteral("/");
    GV_UserInfoSet = true;  // as the session's user data make it
    std::future<bool> pass = std::async(std::launch::async, [this] {
        ThreadUserDatabase database;
        TDBUser* connection = database.Open();
        if (!connection)
            return false;
        TTHShowPromoNotifications::DisplayPass(
            {.window = Window->interfaceHandle<IMarketingRole>(),
             .onMainThread = [](const std::function<void()>& work) { RunOnMainThreadAndWait(work); }},
            *connection);
        return true;
    });
    ASSERT_TRUE(PumpQtUntil([&] { return pass.wait_for(0s) == std::future_status::ready; }, 60s));
    GV_UserFolder = userFolder;
    GV_UserDB = windowsUserDatabase;
    GV_SystemDB = windowsSystemDatabase;
    ASSERT_TRUE(pass.get()) << "the user database opened";
    ASSERT_NE(Window->webPopBrowser(), nullptr);
    EXPECT_TRUE(PumpQtUntil([&] { return ShowsPage(Window->webPopBrowser()); }, 60s));
}

TEST_F(PrimaryFormMarketing, APopUpThatCannotBeMadeIsWaitedForOnTheClockAndLeavesNoShadow) {
    WebPopBrowser::install([](const WebPopBrowserParts&) -> QWidget* { return nullptr; });
    ManualClock clock;
    // The wait serves the window's events; the clock moves past its bound while it does.
    QTimer::singleShot(50ms, [&clock] { clock.advance(36667ms); });
    Window->ShowMarketingMessageForm(Site() + QStringLiteral("promo/1"), false);
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[ShowBrowserFormModal] Timeout scaduto in attesa di chiusura form")));
    EXPECT_EQ(Window->webPopBrowser(), nullptr);
    ASSERT_NE(Window->shadowForm(), nullptr);
    EXPECT_FALSE(Window->shadowForm()->isVisible()) << "the shadow does not stay over the window";
}

TEST_F(PrimaryFormMarketing, WithoutTheEngineNothingIsShown) {
    WebPopBrowser::install({});
    EXPECT_FALSE(Gate());
    Window->ShowMarketingMessageForm(Site() + QStringLiteral("promo/1"), false);
    EXPECT_EQ(Window->webPopBrowser(), nullptr);
    EXPECT_EQ(Window->shadowForm(), nullptr) << "no shadow left over the window";
}

}  // namespace
