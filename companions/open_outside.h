#pragma once
// Opens an address for the user: the pipe bridge first, so that it opens in the interactive
// user's session (the program may run as the service), else the desktop's own opener. The links
// of the settings, about, account and update pages go through here. Any thread.

#include <QString>
#include <functional>

// True when the bridge took the address or the opener started.
bool GF_OpenOutside(const QString& url);

// The desktop's opener: "xdg-open" started detached. A test puts a recording one in its place;
// an empty function gives the desktop's opener back.
using UrlOpener = std::function<bool(const QString& url)>;
void SetUrlOpener(UrlOpener opener);
