#pragma once
// Writing the settings pages to the configuration store (SalvaOpzioni): every key by its rule,
// the program-wide values that hold copies (current access password and mode, fit to window,
// default codec) and the signalling socket's proxy. It does not reload the pages: its callers
// (the save, the sign-out) run LoadCustomProgramSettings and SetAllSettingsFields next.
//
// A password box only counts once retyped (Tag 1): untouched boxes leave their stored values
// byte-identical. A retyped unattended, configuration or address-book box that holds fewer than
// the program's minimum of characters refuses the whole write: an emptied box would otherwise
// leave no protection, or an empty custom password, behind a switch that is on.
//
// Threads: main thread.

#include "ui/settings/settings_widgets.h"

#include <QNetworkProxy>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

struct SalvaOpzioniSeams {
    // The current address-book password prompt; no value when cancelled. Empty: MU_AskPassword.
    std::function<std::optional<QString>(const QString& title, const QString& text)> askPassword{};
    // Empty: MU_ShowWarning (the text's "@1".. replaced by the arguments).
    std::function<void(const QString& title, const QString& text, const QStringList& arguments)> warn{};
    // The session user's system proxy (NF_GetSystemProxy); false when none is set.
    std::function<bool(QString& host, int& port)> systemProxy{};
    // The signalling socket's proxy; no value: none. Empty: the shared network settings.
    std::function<void(const std::optional<QNetworkProxy>&)> setSocketProxy{};
    // The desktop-control component's Password; empty: nothing holds a copy.
    std::function<void(const QString&)> setDesktopControlPassword{};
};

// The fewest characters a password may have.
constexpr int kMinimumPasswordLength = 4;

// The retyped protection password that is too short, or null when every retyped one is long
// enough. Boxes whose switch is off are not looked at: the write empties them.
PasswordEdit* ShortRetypedPassword(const SettingsWidgets& Widgets);

// The write. False, with "The password must be at least @1 characters long" warned and nothing
// written, when a retyped protection password is too short; true otherwise.
bool SalvaOpzioni(const SettingsWidgets& Widgets, const SalvaOpzioniSeams& Seams);

// Restricted-list entries as the admission compares them: a controller identifier without its
// blanks; an address (or anything else) as typed, trimmed.
QString RestrictedEntry(const QString& Typed);
