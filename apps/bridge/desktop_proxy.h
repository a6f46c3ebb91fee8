#pragma once
// The proxy for the bridge's PROXYINFO answer: the one the desktop's own settings name (the
// system proxy settings GNOME and the desktops built on its settings keep, read through
// GSettings: a manual proxy for https, else for http), else the one the environment's proxy
// variables name. Main thread (GSettings follows changes through the main loop).

#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace DesktopProxy {

struct Proxy {
    QString host{};
    int port = 0;
};

// The manual proxy of the desktop's settings; nothing when the settings are not installed, the
// mode is not "manual" or no host is set.
std::optional<Proxy> fromDesktopSettings();
// The PROXYINFO answer: the desktop's proxy, else the environment's, else "found" "0".
QString answer(const QProcessEnvironment& environment);

}  // namespace DesktopProxy
