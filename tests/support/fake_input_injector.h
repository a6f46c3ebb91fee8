#pragma once
// An input injector that records the clicks it was asked for instead of injecting them.

#include "desktopcontrol/input_injector.h"

#include <mutex>
#include <vector>

class FakeInputInjector final : public IInputInjector {
public:
    struct Click {
        TMouseButton Button;
        int32_t X;
        int32_t Y;
    };

    void DE_MouseClick(TMouseButton Button, int32_t X, int32_t Y) override {
        std::lock_guard lock(FLock);
        FClicks.push_back({Button, X, Y});
        if (FOnClick)
            FOnClick();
    }
    std::vector<Click> Clicks() const {
        std::lock_guard lock(FLock);
        return FClicks;
    }
    // Called inside each click, after it was recorded (to see what happened before or after it).
    void SetOnClick(std::function<void()> OnClick) {
        std::lock_guard lock(FLock);
        FOnClick = std::move(OnClick);
    }

private:
    mutable std::mutex FLock;  // guards both
    std::vector<Click> FClicks;
    std::function<void()> FOnClick;
};
