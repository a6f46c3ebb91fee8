#pragma once
// The whole screen of a test display as it is now, pixel for pixel, as a user's eye would see it.

#include <QImage>
#include <QString>

// A null image when the display cannot be opened or read.
QImage GrabXScreen(const QString& display);
