#include "ui/web_pop_browser.h"

namespace {
WebPopBrowserFactory& InstalledWebPopBrowserFactory() {
    static WebPopBrowserFactory factory;
    return factory;
}
}  // namespace

void WebPopBrowser::install(WebPopBrowserFactory factory) { InstalledWebPopBrowserFactory() = std::move(factory); }

bool WebPopBrowser::available() { return static_cast<bool>(InstalledWebPopBrowserFactory()); }

QWidget* WebPopBrowser::create(const WebPopBrowserParts& parts) {
    const WebPopBrowserFactory& factory = InstalledWebPopBrowserFactory();
    return factory ? factory(parts) : nullptr;
}
