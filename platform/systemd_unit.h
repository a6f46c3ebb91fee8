#pragma once
// The systemd unit of one of the program's services: written from its configuration, and read back
// for the configuration as installed (systemd keeps the command line split, the program keeps the
// Windows-style text it was given, in a key systemd ignores).

#include "platform/service_manager.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Unit files larger than this are not read.
inline constexpr qsizetype kSystemdUnitMaxBytes = 64 * 1024;

// "<name>.service".
QString SystemdUnitName(const QString& serviceName);

// The unit: Description = the display name, ExecStart = the program and arguments of the binary
// path (split by the Windows rules, each quoted for systemd), User = the account when one is
// given, else the system-account mark in its environment; started by the multi-user target.
// The texts must hold no control character.
QByteArray WriteSystemdUnit(const ServiceConfig& config);

// The configuration a unit written by WriteSystemdUnit holds (its name is the caller's to fill);
// none for a unit too large, not UTF-8, or without the program's command line.
std::optional<ServiceConfig> ReadSystemdUnit(QByteArrayView unit);
