#pragma once
// The marketing pop-up as the main window knows it: made through a factory that the program
// installs when it is built with its embedded browser (ui/webpopup, CMake option ZR_WEB_POPUP).
// Without one the window never shows a marketing message. Main thread.

#include "ui/shadow_form.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

struct WebPopBrowserParts {
    QWidget* owner = nullptr;  // the main window: the pop-up is centred on it and lives as its child
    QString url;               // the page, "lang=" already added
    bool modal = false;
    QPointer<TShadowForm> shadow;  // laid under the pop-up; closed with it, raised before it
    // The pop-up was closed (by its page or by the auto-close): the owner's "showing" ends.
    std::function<void()> closed;
};

// Makes the pop-up, hidden; it shows itself once its page is ready, or after 4 s at the latest.
// Null when it could not be made.
using WebPopBrowserFactory = std::function<QWidget*(const WebPopBrowserParts&)>;

namespace WebPopBrowser {
// Once, before the main window is made; an empty factory takes the pop-up away again (tests).
void install(WebPopBrowserFactory factory);
bool available();
QWidget* create(const WebPopBrowserParts& parts);
}  // namespace WebPopBrowser
