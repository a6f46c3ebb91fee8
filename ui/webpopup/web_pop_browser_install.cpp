#include "ui/webpopup/web_pop_browser_install.h"

#include "ui/web_pop_browser.h"
#include "ui/webpopup/adv_web_pop_browser.h"

#include <QCoreApplication>
#include <QStringList>
#include <unistd.h>

namespace {

void PrepareWebEngineEnvironment() {
    QStringList flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    flags.removeIf([](const QString& flag) { return flag.startsWith(QLatin1String("--remote-debugging")); });
    if (!flags.contains(QLatin1String("--disable-gpu")))
        flags << QStringLiteral("--disable-gpu");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(QLatin1Char(' ')).toLocal8Bit());
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace

void InstallWebPopBrowser() {
    PrepareWebEngineEnvironment();
    // The engine shares its rendering context with the application's; set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebPopBrowser::install([](const WebPopBrowserParts& parts) -> QWidget* { return new TAdvWebPopBrowser(parts); });
}
