#pragma once
// The whole screen of a test display as it is now, pixel for pixel, as a user's eye would see it.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <optional>

// A null image when the display cannot be opened or read.
QImage GrabXScreen(const QString& display);

// The bounding box of the pixels near that colour (video coding moves colours a little); nothing
// when fewer than 8x8 pixels' worth show it.
std::optional<QRect> FindColourBox(const QImage& screen, QColor colour);
