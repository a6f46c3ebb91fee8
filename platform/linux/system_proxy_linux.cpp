#include "platform/system_proxy.h"

#include <atomic>
#include <cstdlib>

namespace {

class EnvironmentSystemProxy final : public ISystemProxy {
public:
    SystemProxySetting setting() const override {
        for (const char* variable : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
            const char* value = std::getenv(variable);
            if (value && *value)
                return {.enabled = true, .server = QString::fromLocal8Bit(value)};
        }
        return {};
    }
};

EnvironmentSystemProxy environmentProxy;
std::atomic<ISystemProxy*> activeProxy{&environmentProxy};

}  // namespace

namespace SystemProxy {
SystemProxySetting setting() { return activeProxy.load(std::memory_order_acquire)->setting(); }
void setSystemProxy(ISystemProxy* proxy) {
    activeProxy.store(proxy ? proxy : &environmentProxy, std::memory_order_release);
}
}  // namespace SystemProxy
