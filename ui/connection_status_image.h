#pragma once
// The status bar's coloured status image (scGPCharImage_ConnectionStatus): a filled disc in the
// image colour at the image-colour alpha. Colours are colour values (red + 256 x green + 65536 x
// blue). Main thread.

#include <QWidget>
#include <cstdint>

class ConnectionStatusImage final : public QWidget {
public:
    explicit ConnectionStatusImage(QWidget* parent = nullptr);

    void setImageColor(uint32_t color) { FColor = color; }
    uint32_t imageColor() const { return FColor; }
    void setImageColorAlpha(int alpha) { FAlpha = alpha; }
    int imageColorAlpha() const { return FAlpha; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t FColor = 0;
    int FAlpha = 0;
};
