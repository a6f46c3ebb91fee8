#pragma once
// The proxy the user's system settings name for web traffic. On Linux the proxy variables of the
// environment stand in for them: "https_proxy", then "http_proxy", each in lower then upper case;
// the first that is set and not empty is the proxy, and none means no proxy is enabled.

#include <QString>

struct SystemProxySetting {
    bool enabled = false;
    QString server{};  // as the user wrote it: "host", "host:port" or "http://host:port/"
};

class ISystemProxy {
public:
    virtual ~ISystemProxy() = default;
    // Any thread.
    virtual SystemProxySetting setting() const = 0;
};

namespace SystemProxy {
// The setting of the installed source (the environment unless a test replaced it). Any thread.
SystemProxySetting setting();
// Replaces the program's proxy source; nullptr restores the real one. The caller keeps ownership
// and must restore the real one before destroying its own.
void setSystemProxy(ISystemProxy* proxy);
}  // namespace SystemProxy
