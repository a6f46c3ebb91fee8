#pragma once
// The desktop's own settings, read and written through GSettings (the store the desktop's
// settings dialogs use): a schema opened only where it is installed. Main thread.
// Include before any Qt header: GIO's headers name members "signals", which Qt defines as a keyword.

#include <gio/gio.h>

#include <QString>
#include <memory>

struct DesktopSettingsRelease {
    void operator()(GSettings* settings) const { g_object_unref(settings); }
};
using DesktopSettingsHandle = std::unique_ptr<GSettings, DesktopSettingsRelease>;

// The settings of that schema; none when it is not installed (g_settings_new would abort).
DesktopSettingsHandle OpenDesktopSettings(const char* schema);
// A text key's value ("" when unset).
QString DesktopSettingText(GSettings* settings, const char* key);
