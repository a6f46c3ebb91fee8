#pragma once
// TAdvWebPopBrowser: the marketing pop-up. A borderless white 500 x 300 window with rounded
// corners, centred on the main window over its shadow, showing one page of the content site in
// the embedded browser. It is made hidden and shows itself once, when the page has loaded or 4 s
// after it was made, whichever comes first; it closes when its page writes "close" to the bridge,
// or by itself 20 s after it was shown (both delays on the program's clock). The page cannot leave
// the content site, open windows, show a context menu or reach developer tools; the browser keeps
// nothing on disk. Main thread.

#include "ui/auto_close_timer.h"
#include "ui/web_pop_browser.h"

#include <QWidget>
#include <chrono>
#include <memory>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class TMyBridgeObject;

class TAdvWebPopBrowser final : public QWidget {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 300;
    static constexpr int kCornerRadius = 15;
    static constexpr int kShowFormFallbackMs = 4000;
    static constexpr int kAutoCloseMs = 20000;

    explicit TAdvWebPopBrowser(const WebPopBrowserParts& parts);
    ~TAdvWebPopBrowser() override;

    // Closes pop-up and shadow and tells the owner (what the hidden close button does).
    void scGPCharGlyphButton_CloseClick();

    bool isFormShown() const { return formShown; }
    // How often the queued "show" showed the form (tests: once).
    int timesShown() const { return FTimesShown; }
    QWebEnginePage* page() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ComponentStartingUrlLoad();
    void AdvWebBrowserNavigateComplete(bool ok);
    void AdvWebBrowserDocumentReady();
    void ShowFormFallbackTimerTimer();
    // Plays the private window message (WM_USER + 100) both paths post: shows the form once.
    void PostShowMessage();
    void ShowOnMessage();
    void CloseFromPage();
    void RaiseOnActivation(Qt::ApplicationState state);

    WebPopBrowserParts FParts;
    const QString FContentHost;
    // Destroyed in reverse: the view, then the page, then the profile the page uses.
    std::unique_ptr<QWebEngineProfile> FProfile;
    std::unique_ptr<QWebEnginePage> FPage;
    std::unique_ptr<QWebEngineView> advwb;
    QWebChannel* FChannel = nullptr;
    TMyBridgeObject* FBridge = nullptr;
    TTHCloseForm ShowFormFallbackTimer;
    std::unique_ptr<TTHCloseForm> _TTHCloseForm;
    bool formShown = false;
    bool FIsClosing = false;
    bool FDocumentReady = false;
    bool FShowPosted = false;
    int FTimesShown = 0;
};
