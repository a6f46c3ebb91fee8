#pragma once
// Filling every settings page from the configuration store (SetAllSettingsFields): the pages show
// the stored values, the password boxes the stored texts as dots that cannot be revealed, the
// signalling socket gets the stored or detected proxy. Switches set here run their change
// handlers, so the whole load runs under the program-wide switch-update flag and ends with the
// change flags cleared, also when a step raised (which ends the remaining steps silently).
//
// Threads: main thread.

#include "ui/settings/settings_flags.h"
#include "ui/settings/settings_widgets.h"

#include <QNetworkProxy>
#include <cstdint>
#include <functional>
#include <optional>

// What the load reaches outside the store; a test replaces them. Empty: the real ones.
struct SettingsLoadSeams {
    // The system proxy the pipe bridge detects (PROXYINFO); false when it gives none.
    std::function<bool(QString& host, int32_t& port)> proxyInfo{};
    // The signalling socket's proxy; no value: none.
    std::function<void(const std::optional<QNetworkProxy>&)> setSocketProxy{};
    // The stored unattended-access password, not decrypted.
    std::function<QString()> hostPassword{};
};

void SetAllSettingsFields(const SettingsWidgets& Widgets, SettingsChangeFlags& Flags, const SettingsLoadSeams& Seams,
                          const QString& Caller);

// The recording flag and folder, an operator's only (LoadRecordingSettings), into the program-wide
// values and the two recording controls.
void LoadRecordingSettings(const SettingsWidgets& Widgets);
