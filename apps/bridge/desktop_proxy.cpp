#include "apps/bridge/desktop_settings.h"

#include "apps/bridge/desktop_proxy.h"

#include "apps/companion/pipe_bridge_answers.h"

namespace DesktopProxy {

std::optional<Proxy> fromDesktopSettings() {
    const DesktopSettingsHandle settings = OpenDesktopSettings("org.gnome.system.proxy");
    if (!settings || DesktopSettingText(settings.get(), "mode") != QLatin1String("manual"))
        return std::nullopt;
    for (const char* scheme : {"https", "http"}) {
        const DesktopSettingsHandle child(g_settings_get_child(settings.get(), scheme));
        const QString host = DesktopSettingText(child.get(), "host").trimmed();
        const int port = g_settings_get_int(child.get(), "port");
        if (!host.isEmpty() && port > 0 && port < 65536)
            return Proxy{host, port};
    }
    return std::nullopt;
}

QString answer(const QProcessEnvironment& environment) {
    if (const std::optional<Proxy> proxy = fromDesktopSettings())
        return PipeBridgeAnswers::proxyFound(proxy->host, proxy->port);
    return PipeBridgeAnswers::proxyInfo(environment);
}

}  // namespace DesktopProxy
