#pragma once
// The QR code of a connection text as a bitmap: one pixel per module, a quiet zone of one module,
// the dark modules white on the program's orange (#F4430C), the light ones orange. The text is
// coded in numeric mode where it is all digits; any other text falls back to the encoder's own
// choice of mode, so that no text is lost.

#include <QImage>
#include <QString>

// The colours of the code's modules.
inline constexpr QRgb kQrDarkModule = 0xFFFFFFFF;
inline constexpr QRgb kQrLightModule = 0xFFF4430C;

// A null image when the text cannot be coded (empty, or too long for any QR version).
QImage MakeQrBitmap(const QString& Text);
