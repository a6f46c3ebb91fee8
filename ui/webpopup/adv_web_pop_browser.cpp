#include "ui/webpopup/adv_web_pop_browser.h"

#include "companions/open_outside.h"
#include "foundation/program_log.h"
#include "platform/loggable_text.h"
#include "server/network_settings.h"
#include "ui/marketing_link.h"
#include "ui/webpopup/bridge_object.h"
#include "ui/webpopup/bridge_script.h"
#include "ui/webpopup/configured_ca_trust.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const QString kBridgeName = QStringLiteral("ZandrexBridge");

// Run after every navigation: links leave the status text alone, and the page's own context menu
// is suppressed as well as the browser's.
const QString kStatusScript = QStringLiteral(
    "document.querySelectorAll(\"a\").forEach(function(a) {  a.onmouseover = function(e) { window.status = \"\"; return true; };});");
const QString kContextMenuScript =
    QStringLiteral("document.addEventListener(\"contextmenu\", function (e){e.preventDefault();}, false);");

void LogWebPop(const QString& text) { GF_WriteLog(QStringLiteral("[TAdvWebPopBrowser.") + text, true); }

// The page of the pop-up: stays on the content site and opens no other window.
class MarketingWebPage final : public QWebEnginePage {
public:
    MarketingWebPage(QWebEngineProfile* profile, QString contentHost)
        : QWebEnginePage(profile), FContentHost(std::move(contentHost)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (IsMarketingContentAddress(url, FContentHost))
            return true;
        if (isMainFrame)
            LogWebPop(QStringLiteral("AdvWebBrowserBeforeNavigate] cancelled ") + LoggableText(url.toString()));
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // The page's console is the content site's business, not the program log's.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    const QString FContentHost;
};

}  // namespace

TAdvWebPopBrowser::TAdvWebPopBrowser(const WebPopBrowserParts& parts)
    : QWidget(parts.owner, Qt::Window | Qt::FramelessWindowHint),
      FParts(parts),
      FContentHost(MarketingContentHost()),
      ShowFormFallbackTimer(this, kShowFormFallbackMs, [this] { ShowFormFallbackTimerTimer(); }) {
    setObjectName(QStringLiteral("AdvWebPopBrowser"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(corners.toFillPolygon().toPolygon()));
    if (parts.owner)
        move(parts.owner->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    if (parts.modal)
        setWindowModality(Qt::ApplicationModal);
    ComponentStartingUrlLoad();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { RaiseOnActivation(state); });
    ShowFormFallbackTimer.Start();
}

TAdvWebPopBrowser::~TAdvWebPopBrowser() {
    ShowFormFallbackTimer.Stop();
    if (_TTHCloseForm)
        _TTHCloseForm->Stop();
}

QWebEnginePage* TAdvWebPopBrowser::page() const { return FPage.get(); }

void TAdvWebPopBrowser::ComponentStartingUrlLoad() {
    try {
        // Off the record: cookies, cache and storage of the content site stay in memory.
        FProfile = std::make_unique<QWebEngineProfile>();
        FProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        FProfile->scripts()->insert(MarketingBridgeScript(kBridgeName));
        FPage = std::make_unique<MarketingWebPage>(FProfile.get(), FContentHost);
        FPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        FPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        FPage->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        FPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        FPage->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        FPage->settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        QObject::connect(FPage.get(), &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
            QWebEngineCertificateError answer = error;
            if (ChainTrustedForHost(error.certificateChain(), error.url().host(),
                                    SharedNetworkSettings::forProgram().tls.caCertificates()))
                answer.acceptCertificate();
            else
                answer.rejectCertificate();
        });
        FChannel = new QWebChannel(this);
        FBridge = new TMyBridgeObject({.close = [this] { CloseFromPage(); }, .openLink = [](const QString& link) { GF_OpenOutside(link); }},
                                      this);
        FChannel->registerObject(kBridgeName, FBridge);
        FPage->setWebChannel(FChannel, QWebEngineScript::MainWorld);
        connect(FPage.get(), &QWebEnginePage::loadFinished, this, [this](bool ok) { AdvWebBrowserNavigateComplete(ok); });

        advwb = std::make_unique<QWebEngineView>();
        advwb->setObjectName(QStringLiteral("TAdvWBMarketingMessage"));
        advwb->setPage(FPage.get());
        advwb->setContextMenuPolicy(Qt::NoContextMenu);
        auto* container = new QWidget(this);
        container->setObjectName(QStringLiteral("scGPPanel_WebBrowserContainer"));
        auto* layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(advwb.get());
        auto* whole = new QVBoxLayout(this);
        whole->setContentsMargins(0, 0, 0, 0);
        whole->addWidget(container);
        FPage->setUrl(QUrl(FParts.url));
    } catch (const std::exception& error) {
        LogWebPop(QStringLiteral("ComponentStartingUrlLoad] error ") + QString::fromUtf8(error.what()));
    } catch (...) {
        LogWebPop(QStringLiteral("ComponentStartingUrlLoad] EX unknown error"));
    }
}

void TAdvWebPopBrowser::AdvWebBrowserNavigateComplete(bool ok) {
    try {
        FPage->runJavaScript(kStatusScript);
        FPage->runJavaScript(kContextMenuScript);
        advwb->setContextMenuPolicy(Qt::NoContextMenu);
    } catch (const std::exception& error) {
        LogWebPop(QStringLiteral("AdvWebBrowserNavigateComplete] error ") + QString::fromUtf8(error.what()));
    } catch (...) {
        LogWebPop(QStringLiteral("AdvWebBrowserNavigateComplete] EX unknown error"));
    }
    // A cancelled navigation reports a failed load too: only a page that really loaded is ready.
    if (ok && !FDocumentReady) {
        FDocumentReady = true;
        AdvWebBrowserDocumentReady();
    }
}

void TAdvWebPopBrowser::AdvWebBrowserDocumentReady() {
    LogWebPop(QStringLiteral("AdvWebBrowserDocumentReady] document ready "));
    ShowFormFallbackTimer.Stop();
    PostShowMessage();
    LogWebPop(QStringLiteral("AdvWebBrowserDocumentReady] PostMessage "));
}

void TAdvWebPopBrowser::ShowFormFallbackTimerTimer() {
    ShowFormFallbackTimer.Stop();
    PostShowMessage();
    LogWebPop(QStringLiteral("ShowFormFallbackTimerTimer] PostMessage "));
}

void TAdvWebPopBrowser::PostShowMessage() {
    if (FShowPosted)
        return;
    FShowPosted = true;
    QMetaObject::invokeMethod(this, [this] { ShowOnMessage(); }, Qt::QueuedConnection);
}

void TAdvWebPopBrowser::ShowOnMessage() {
    if (formShown || FIsClosing)
        return;
    formShown = true;
    ++FTimesShown;
    show();
    raise();
}

void TAdvWebPopBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_TTHCloseForm)
        return;
    _TTHCloseForm = std::make_unique<TTHCloseForm>(this, kAutoCloseMs, [this] {
        if (!FIsClosing)
            scGPCharGlyphButton_CloseClick();
    });
    _TTHCloseForm->Start();
}

void TAdvWebPopBrowser::CloseFromPage() {
    if (_TTHCloseForm)
        _TTHCloseForm->Stop();
    scGPCharGlyphButton_CloseClick();
}

void TAdvWebPopBrowser::scGPCharGlyphButton_CloseClick() {
    FIsClosing = true;
    ShowFormFallbackTimer.Stop();
    if (_TTHCloseForm)
        _TTHCloseForm->Stop();
    if (FParts.closed)
        FParts.closed();
    if (FParts.shadow)
        FParts.shadow->Chiudi();
    formShown = false;
    close();
}

void TAdvWebPopBrowser::RaiseOnActivation(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive || !formShown)
        return;
    if (FParts.shadow)
        FParts.shadow->raise();
    raise();
}
