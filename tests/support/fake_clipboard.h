#pragma once
// A clipboard held in memory for the tests of its users: one holder at a time like the real one,
// a text, and a switch that makes reading fail. It says which thread read it last.

#include "platform/clipboard.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <mutex>
#include <stdexcept>

class FakeClipboard final : public IClipboard {
public:
    bool Open() override {
        bool free = false;
        return Held.compare_exchange_strong(free, true);
    }
    void Close() override { Held.store(false); }
    QString Text() override {
        ReadOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (FailReading)
            throw std::runtime_error("the clipboard owner did not answer");
        std::lock_guard lock(FLock);
        return FText;
    }
    void SetText(const QString& text) override {
        std::lock_guard lock(FLock);
        FText = text;
    }
    bool RunsOnMainThread() const override { return true; }

    std::atomic<bool> Held{false};
    std::atomic<bool> FailReading{false};
    std::atomic<bool> ReadOnMainThread{false};

private:
    std::mutex FLock;  // guards FText
    QString FText;
};
