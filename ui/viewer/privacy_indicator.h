#pragma once
// The sign that the host's privacy mode is on: an eye outline, its pupil and a slash, drawn in
// host-desktop pixels and scaled with the desktop's width (its sizes are those of a 1920-pixel
// desktop).

#include <QColor>

class QPainter;

inline const QColor kPrivacyIndicatorColor{244, 67, 12};

// Draws at (X, Y), W by H, outline Stroke wide, every value times DesktopWidth / 1920.
void DrawPrivacyIcon(QPainter& Painter, double X, double Y, double W, double H, double Stroke, int DesktopWidth);
