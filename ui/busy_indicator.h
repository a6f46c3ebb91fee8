#pragma once
// The busy bar that long operations show (ShowThreadBar, HideThreadBar): a strip in the top bar
// (pnlThreadBar) animated every 25 ms in the progress orange, and its message panel
// (pnlProgressMsg). Widgets may only be painted on the main thread, so the animation runs on a
// timer of the main thread instead of a painting thread of its own.
//
// Threads: main thread.

#include "ui/busy_bar_animation.h"

#include <QWidget>
#include <chrono>

class QLabel;
class QTimer;

// The animated strip.
class BusyBar final : public QWidget {
public:
    static constexpr std::chrono::milliseconds kInterval{25};
    // Colour value 803828, "$000C43F4".
    static constexpr uint32_t kBarColor = 0x0C43F4;

    explicit BusyBar(QWidget* parent = nullptr);
    void start();
    void stop();
    bool running() const;
    const BusyBarAnimation& animation() const { return FAnimation; }
    // The strip's area inside its bevel.
    QRect paintRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusyBarAnimation FAnimation;
    QTimer* FTimer = nullptr;
};

class BusyIndicator {
public:
    // Builds pnlThreadBar and pnlProgressMsg, hidden, into Container.
    explicit BusyIndicator(QWidget* Container);

    // Nothing when the bar shows already.
    void ShowThreadBar();
    // Harmless when no bar runs.
    void HideThreadBar();

    BusyBar* bar() const { return FBar; }
    QLabel* message() const { return FMessage; }

private:
    BusyBar* FBar = nullptr;
    QLabel* FMessage = nullptr;
};
