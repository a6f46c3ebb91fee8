#include "apps/bridge/desktop_settings.h"

DesktopSettingsHandle OpenDesktopSettings(const char* schema) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* found = source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
    if (!found)
        return nullptr;
    g_settings_schema_unref(found);
    return DesktopSettingsHandle(g_settings_new(schema));
}

QString DesktopSettingText(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value ? value : "");
    g_free(value);
    return text;
}
