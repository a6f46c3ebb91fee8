// The marketing pop-up with its real browser engine on an X server of its own, showing pages the
// local service serves on loopback (trusted through the CA file of the program's settings), its
// links reaching the companion stand-in playing the pipe bridge. The program's clock is the
// test's: the 4 s fallback and the 20 s auto-close come when the test moves it.

#include "companions/companion_part.h"
#include "companions/open_outside.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "server/network_settings.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/local_service_beside_program.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/sanitizer_slowdown.h"
#include "ui/webpopup/adv_web_pop_browser.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPointer>
#include <QWebEnginePage>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The served pages are this colour all over, so the screen shows whether the page is there.
const QColor kPageColour(0x10, 0xa0, 0xf0);
const QByteArray kReadyPage =
    "<!DOCTYPE html><html><head><title>offer</title></head>"
    "<body style=\"margin:0;background:#10a0f0\"><a id=\"link\" href=\"#\">offer</a></body></html>";

qsizetype PixelsOfColour(const QImage& image, const QColor& colour) {
    qsizetype count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor pixel = rgb.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) < 12 && std::abs(pixel.green() - colour.green()) < 12 &&
                     std::abs(pixel.blue() - colour.blue()) < 12;
        }
    return count;
}

class AdvWebPopBrowserTest : public CompanionMessagesFixture, public LocalServiceBesideProgram {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        ASSERT_EQ(StartLocalService(), "");
        Deployment::setEndpointsForTests({.contentSiteUrl = Site()});
        GV_Device_GUID = QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000abcd}");
        GV_IDRemote = QStringLiteral("123456789");
        SetUrlOpener([this](const QString& url) {
            OpenedOnDesktop << url;
            return true;
        });
        Owner.resize(900, 700);
        Owner.show();
    }
    void TearDown() override {
        Popup.reset();
        delete Shadow.data();
        SetUrlOpener({});
        Deployment::restoreEndpoints();
        GV_Device_GUID = QString();
        GV_IDRemote = QString();
        CompanionMessagesFixture::TearDown();
    }

    QString Site() const { return QStringLiteral("https://127.0.0.1:%1/").arg(Service.port()); }
    void Serve(const QString& path, const QByteArray& body, int status = 200, std::chrono::milliseconds delay = 0ms) {
        Service.setOverride(QStringLiteral("GET"), path,
                            {.status = status, .body = body, .contentType = "text/html; charset=utf-8", .delay = delay});
    }
    // The pop-up made as the main window makes it, over a shadow laid on the owner.
    void Open(const QString& path) {
        Shadow = new TShadowForm(&Owner);
        Shadow->show();
        Popup = std::make_unique<TAdvWebPopBrowser>(WebPopBrowserParts{.owner = &Owner,
                                                                       .url = Site() + path.mid(1) + QStringLiteral("?lang=en"),
                                                                       .shadow = Shadow,
                                                                       .closed = [this] { ++ClosedCalls; }});
    }
    bool PageShown() const { return Popup->isVisible() && PixelsOfColour(Popup->grab().toImage(), kPageColour) > 1000; }
    bool Closed() const { return !Popup->isVisible() && ClosedCalls == 1 && (!Shadow || !Shadow->isVisible()); }
    // Runs `script` in the page as its own scripts run, once the page has loaded.
    void RunInPage(const QString& script) { Popup->page()->runJavaScript(script); }
    // Lets the page and the engine work for a while of real time (the test's clock stands still).
    static void Settle(std::chrono::milliseconds real) { PumpQtUntil([] { return false; }, real); }

    ManualClock Clock_;
    QWidget Owner;
    QPointer<TShadowForm> Shadow;
    std::unique_ptr<TAdvWebPopBrowser> Popup;
    int ClosedCalls = 0;
    QStringList OpenedOnDesktop;
};

TEST_F(AdvWebPopBrowserTest, AReadyPageIsShownAtOnceOverItsShadowAndOnlyOnce) {
    Serve(QStringLiteral("/promo/ready"), kReadyPage);
    Open(QStringLiteral("/promo/ready"));
    EXPECT_FALSE(Popup->isVisible()) << "made hidden while its page loads";
    ASSERT_TRUE(PumpQtUntil([&] { return PageShown(); }, 60s)) << "the page, trusted through the settings' CA file";
    EXPECT_EQ(Popup->size(), QSize(TAdvWebPopBrowser::kWidth, TAdvWebPopBrowser::kHeight));
    EXPECT_LE((Popup->geometry().center() - Owner.frameGeometry().center()).manhattanLength(), 2) << "centred on its owner";
    EXPECT_FALSE(Popup->mask().contains(QPoint(0, 0))) << "corners cut round";
    EXPECT_TRUE(Popup->mask().contains(QPoint(TAdvWebPopBrowser::kWidth / 2, 2)));
    EXPECT_TRUE(Shadow->isVisible());

    // On the screen: the page where the pop-up is, over the shadow (kept for the reviewer).
    const QRect onScreen(Popup->mapToGlobal(QPoint(0, 0)), Popup->size());
    QImage screen;
    EXPECT_TRUE(PumpQtUntil(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return PixelsOfColour(screen.copy(onScreen), kPageColour) > onScreen.width() * onScreen.height() / 2;
        },
        20s));
    const QString folder = QDir::temp().filePath(QStringLiteral("zr_dialog_pictures"));
    QDir().mkpath(folder);
    screen.save(QDir(folder).filePath(QStringLiteral("web_pop_browser.png")), "PNG");
    const QRect beside = onScreen.translated(0, onScreen.height() + 20) & Owner.frameGeometry();
    EXPECT_EQ(PixelsOfColour(screen.copy(beside), kPageColour), 0) << "the page only within the pop-up";

    Clock_.advance(std::chrono::milliseconds(TAdvWebPopBrowser::kShowFormFallbackMs + 100));
    Settle(300ms);
    EXPECT_EQ(Popup->timesShown(), 1) << "the fallback does not show it a second time";
}

TEST_F(AdvWebPopBrowserTest, APageFromAServerTrustedByNobodyIsNotShown) {
    // The program's settings name no CA file: the service's certificate is trusted by nothing.
    QTemporaryDir bareProgramFolder;
    SharedNetworkSettings::setProgramFolderForTests(bareProgramFolder.path());
    Serve(QStringLiteral("/promo/ready"), kReadyPage);
    Open(QStringLiteral("/promo/ready"));
    Settle(3000ms);
    EXPECT_FALSE(Popup->isVisible()) << "not ready: only the fallback shows it";
    Clock_.advance(std::chrono::milliseconds(TAdvWebPopBrowser::kShowFormFallbackMs + 100));
    ASSERT_TRUE(PumpQtUntil([&] { return Popup->isFormShown(); }, 10s));
    Settle(500ms);
    EXPECT_NE(Popup->page()->title(), QStringLiteral("offer"));
    EXPECT_EQ(PixelsOfColour(Popup->grab().toImage(), kPageColour), 0) << "the page's content never arrived";
}

TEST_F(AdvWebPopBrowserTest, PagesThatNeverBecomeReadyAreShownBy4sOfTheClockAndCloseAfter20s) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
        std::chrono::milliseconds delay;
    } cases[] = {
        {"never answered", kReadyPage, 200, 600s},
        {"server error", "<html><body>internal error</body></html>", 500, 0ms},
        {"empty body", QByteArray(), 200, 0ms},
        {"10 MB page", "<html><body>" + QByteArray(10 << 20, 'x') + "</body></html>", 200, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClosedCalls = 0;
        Serve(QStringLiteral("/promo/bad"), c.body, c.status, c.delay);
        Open(QStringLiteral("/promo/bad"));
        // A page that ends loading may still show itself as ready: decide only once its load
        // has ended (a page never answered does not end, and then the wait's bound decides).
        QSignalSpy loadEnded(Popup->page(), &QWebEnginePage::loadFinished);
        PumpQtUntil([&] { return !loadEnded.isEmpty(); }, SanitizerScaled(5s));
        Settle(300ms);
        if (!Popup->isVisible()) {
            Clock_.advance(std::chrono::milliseconds(TAdvWebPopBrowser::kShowFormFallbackMs - 100));
            Settle(300ms);
            EXPECT_FALSE(Popup->isVisible()) << "not before 4 s";
            Clock_.advance(200ms);
        }
        ASSERT_TRUE(PumpQtUntil([&] { return Popup->isFormShown(); }, 30s));
        EXPECT_EQ(Popup->timesShown(), 1);
        Clock_.advance(std::chrono::milliseconds(TAdvWebPopBrowser::kAutoCloseMs - 100));
        Settle(300ms);
        EXPECT_TRUE(Popup->isVisible()) << "not before 20 s";
        Clock_.advance(200ms);
        EXPECT_TRUE(PumpQtUntil([&] { return Closed(); }, 10s)) << "closed by itself, with its shadow";
        Popup.reset();
        delete Shadow.data();
    }
}

TEST_F(AdvWebPopBrowserTest, ThePageClosesPopUpAndShadowThroughEitherFormOfTheBridge) {
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"synchronous form", "chrome.webview.hostObjects.sync.ZandrexBridge.ObjectMessage = 'close';"},
        {"asynchronous form", "chrome.webview.hostObjects.ZandrexBridge.ObjectMessage = 'close';"},
    };
    Serve(QStringLiteral("/promo/ready"), kReadyPage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClosedCalls = 0;
        Open(QStringLiteral("/promo/ready"));
        ASSERT_TRUE(PumpQtUntil([&] { return PageShown(); }, 60s));
        RunInPage(QString::fromLatin1(c.script));
        EXPECT_TRUE(PumpQtUntil([&] { return Closed(); }, 20s));
        // The auto-close it stopped does not act on the closed pop-up.
        Clock_.advance(std::chrono::milliseconds(TAdvWebPopBrowser::kAutoCloseMs + 100));
        Settle(200ms);
        EXPECT_EQ(ClosedCalls, 1);
        Popup.reset();
        delete Shadow.data();
    }

    // Written by the page's own script while it loads, before the channel is up: it waits and acts.
    ClosedCalls = 0;
    Serve(QStringLiteral("/promo/closing"),
          "<html><body style=\"background:#10a0f0\"><script>"
          "chrome.webview.hostObjects.ZandrexBridge.ObjectMessage = 'close';</script></body></html>");
    Open(QStringLiteral("/promo/closing"));
    EXPECT_TRUE(PumpQtUntil([&] { return ClosedCalls == 1; }, 60s));
    Clock_.advance(std::chrono::milliseconds(TAdvWebPopBrowser::kShowFormFallbackMs + 100));
    Settle(300ms);
    EXPECT_FALSE(Popup->isVisible()) << "a pop-up its page closed is not shown afterwards";
}

TEST_F(AdvWebPopBrowserTest, LinksOpenThroughThePipeBridgeWithGuidAndIdOnlyWhenTheyAreWebAddresses) {
    GV_PipeBridgeStarted = 4243;
    CompanionPart part;
    part.install();
    const CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    Serve(QStringLiteral("/promo/ready"), kReadyPage);
    Open(QStringLiteral("/promo/ready"));
    ASSERT_TRUE(PumpQtUntil([&] { return PageShown(); }, 60s));

    // Refused texts first: had one been opened, it would come before the accepted link.
    RunInPage(QStringLiteral("var o = chrome.webview.hostObjects.sync.ZandrexBridge;"
                             "o.ObjectMessage = 'zandrexremote://connect?id=987654321';"
                             "o.ObjectMessage = 'file:///etc/passwd';"
                             "o.ObjectMessage = '';"
                             "o.ObjectMessage = 'https://shop.example/offer?ref=popup';"
                             "chrome.webview.hostObjects.ZandrexBridge.ObjectMessage = 'https://shop.example/plain';"));
    const QString guidAndId = QStringLiteral("guid=%7B0a1b2c3d-0000-4000-8000-00000000abcd%7D&id=123456789");
    const QStringList expected = {
        QStringLiteral(R"({"command":"OPENURL","url":"https://shop.example/offer?ref=popup&%1"})").arg(guidAndId),
        QStringLiteral(R"({"command":"OPENURL","url":"https://shop.example/plain?%1"})").arg(guidAndId),
    };
    ASSERT_TRUE(PumpQtUntil([&] { return withoutTrayMenu(bridge.receivedLines()).size() >= 2; }, 20s));
    Settle(300ms);
    EXPECT_EQ(withoutTrayMenu(bridge.receivedLines()), expected);
    EXPECT_TRUE(OpenedOnDesktop.isEmpty()) << "the bridge took them; nothing else was opened";
    EXPECT_TRUE(Popup->isVisible()) << "a link leaves the pop-up open";
    EXPECT_EQ(ClosedCalls, 0);
}

TEST_F(AdvWebPopBrowserTest, ThePageCannotLeaveTheContentHost) {
    Serve(QStringLiteral("/promo/ready"), kReadyPage);
    // Served too, so that a navigation let through would show: same server, another host name.
    Serve(QStringLiteral("/elsewhere"), "<html><head><title>elsewhere</title></head><body>elsewhere</body></html>");
    Open(QStringLiteral("/promo/ready"));
    ASSERT_TRUE(PumpQtUntil([&] { return PageShown(); }, 60s));
    const QUrl home = Popup->page()->url();
    const QString port = QString::number(Service.port());
    const QStringList elsewhere = {
        QStringLiteral("https://localhost:%1/elsewhere?q=127.0.0.1").arg(port),  // names the content host in its query
        QStringLiteral("https://127.0.0.10:%1/elsewhere").arg(port),             // contains the content host's name
        QStringLiteral("file:///etc/hostname"),
    };
    for (const QString& target : elsewhere) {
        SCOPED_TRACE(target.toStdString());
        RunInPage(QStringLiteral("document.getElementById('link').href = '%1'; document.getElementById('link').click();").arg(target));
        RunInPage(QStringLiteral("window.open('%1');").arg(target));
        Settle(1500ms);
        EXPECT_EQ(Popup->page()->url(), home);
        EXPECT_EQ(Popup->page()->title(), QStringLiteral("offer"));
        EXPECT_TRUE(Popup->isVisible());
    }
    // Within the content host a link is followed.
    Serve(QStringLiteral("/promo/next"), "<html><head><title>next</title></head><body>next</body></html>");
    RunInPage(QStringLiteral("location.href = '%1promo/next';").arg(Site()));
    EXPECT_TRUE(PumpQtUntil([&] { return Popup->page()->title() == QLatin1String("next"); }, 30s));
}

}  // namespace
