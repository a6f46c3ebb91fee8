// GIO first: its headers name members "signals", which Qt defines as a keyword.
#include <gio/gio.h>

#include "apps/bridge/desktop_proxy.h"

#include "apps/companion/pipe_bridge_answers.h"

#include <memory>

namespace {

constexpr char kProxySchema[] = "org.gnome.system.proxy";

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using SettingsHandle = std::unique_ptr<GSettings, GObjectRelease>;

QString DesktopProxyText(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value ? value : "");
    g_free(value);
    return text;
}

}  // namespace

namespace DesktopProxy {

std::optional<Proxy> fromDesktopSettings() {
    // Without the schema installed, g_settings_new would abort the program.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kProxySchema, TRUE) : nullptr;
    if (!schema)
        return std::nullopt;
    g_settings_schema_unref(schema);
    const SettingsHandle settings(g_settings_new(kProxySchema));
    if (DesktopProxyText(settings.get(), "mode") != QLatin1String("manual"))
        return std::nullopt;
    for (const char* scheme : {"https", "http"}) {
        const SettingsHandle child(g_settings_get_child(settings.get(), scheme));
        const QString host = DesktopProxyText(child.get(), "host").trimmed();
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
