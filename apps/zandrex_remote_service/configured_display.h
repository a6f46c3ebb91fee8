#pragma once
// The display a machine without logind (or a test) names for the service in "service.ini":
// [Service] Display=:N, and optionally User=name, the user of that display. Pure function; any
// thread.

#include <QByteArray>
#include <QString>
#include <optional>

struct ConfiguredDisplay {
    QString display;
    QString user;  // empty: ask the session directory
};

// The [Service] section of a service.ini text; none when it names no display.
std::optional<ConfiguredDisplay> ReadConfiguredDisplay(const QByteArray& iniText);
