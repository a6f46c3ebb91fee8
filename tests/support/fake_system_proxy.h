#pragma once
// A system proxy setting the test decides. While it exists, every SystemProxy::setting of the
// program reads it.

#include "platform/system_proxy.h"

#include <QMutex>
#include <QMutexLocker>

class FakeSystemProxy final : public ISystemProxy {
public:
    explicit FakeSystemProxy(SystemProxySetting setting = {}) : FSetting(std::move(setting)) {
        SystemProxy::setSystemProxy(this);
    }
    ~FakeSystemProxy() override { SystemProxy::setSystemProxy(nullptr); }

    SystemProxySetting setting() const override {
        QMutexLocker lock(&FLock);
        return FSetting;
    }
    void set(SystemProxySetting setting) {
        QMutexLocker lock(&FLock);
        FSetting = std::move(setting);
    }

private:
    mutable QMutex FLock;
    SystemProxySetting FSetting;
};
