#pragma once
// The shadow laid under the web pop-up (TShadowForm): a frameless, half-transparent black window
// over the area of its owner, the pop-up. Without a compositor the translucency does not show,
// which does no harm. Main thread.

#include <QWidget>

class TShadowForm final : public QWidget {
public:
    // Takes the owner's height, width, top and left.
    explicit TShadowForm(QWidget* owner);
    // The pop-up calls it when it closes.
    void Chiudi() { close(); }

    static constexpr int kAlpha = 128;

protected:
    void paintEvent(QPaintEvent* event) override;
};
