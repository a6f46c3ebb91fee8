#pragma once
// An online state the test decides. While it exists, every NetworkOnlineState::isConnected of the
// program reads it.

#include "platform/network_online_state.h"

#include <atomic>

class FakeNetworkOnlineState final : public INetworkOnlineState {
public:
    explicit FakeNetworkOnlineState(bool connected = true) : FConnected(connected) {
        NetworkOnlineState::setOnlineState(this);
    }
    ~FakeNetworkOnlineState() override { NetworkOnlineState::setOnlineState(nullptr); }

    bool isConnected() const override { return FConnected.load(); }
    void setConnected(bool connected) { FConnected.store(connected); }

private:
    std::atomic<bool> FConnected;
};
