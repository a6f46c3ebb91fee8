#pragma once
// An input synthesis that records each batch of records it was handed instead of injecting them;
// the test decides the key scan of each character and the Caps Lock toggle.

#include "platform/input_synthesis.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class RecordingInputSynthesis final : public IInputSynthesis {
public:
    using Batch = std::vector<TInputRecord>;

    uint32_t SendInput(std::span<const TInputRecord> Records) override {
        std::function<void()> onSend;
        {
            std::lock_guard lock(FLock);
            FBatches.emplace_back(Records.begin(), Records.end());
            onSend = FOnSend;
        }
        if (onSend)
            onSend();
        return uint32_t(Records.size());
    }
    int16_t VkKeyScan(char32_t Character) override {
        std::lock_guard lock(FLock);
        const auto at = FScans.find(Character);
        return at == FScans.end() ? int16_t(-1) : at->second;
    }
    bool CapsLockOn() override {
        std::lock_guard lock(FLock);
        return FCapsLock;
    }
    bool EnsureThreadConnection() override {
        std::lock_guard lock(FLock);
        ++FConnectionChecks;
        return true;
    }

    void EndInjection() override {
        std::lock_guard lock(FLock);
        ++FEndedInjections;
    }

    void SetKeyScan(char32_t Character, int16_t Scan) {
        std::lock_guard lock(FLock);
        FScans[Character] = Scan;
    }
    void SetCapsLock(bool On) {
        std::lock_guard lock(FLock);
        FCapsLock = On;
    }
    // Called after each batch was recorded (a test reads a flag the injector raised around it).
    void SetOnSend(std::function<void()> OnSend) {
        std::lock_guard lock(FLock);
        FOnSend = std::move(OnSend);
    }
    std::vector<Batch> Batches() const {
        std::lock_guard lock(FLock);
        return FBatches;
    }
    // Every record of every batch, in order.
    Batch Records() const {
        std::lock_guard lock(FLock);
        Batch all;
        for (const Batch& batch : FBatches)
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
    void Clear() {
        std::lock_guard lock(FLock);
        FBatches.clear();
    }
    int ConnectionChecks() const {
        std::lock_guard lock(FLock);
        return FConnectionChecks;
    }
    int EndedInjections() const {
        std::lock_guard lock(FLock);
        return FEndedInjections;
    }

private:
    mutable std::mutex FLock;  // guards everything below
    std::vector<Batch> FBatches;
    std::map<char32_t, int16_t> FScans;
    bool FCapsLock = false;
    int FConnectionChecks = 0;
    int FEndedInjections = 0;
    std::function<void()> FOnSend;
};
