#pragma once
// The QR code of a connection text as a bitmap: one pixel per module, a quiet zone of one module,
// the dark modules white on the program's orange (#F4430C), the light ones orange. The text is
// coded in numeric mode where it is all digits; any other text falls back to the encoder's own
// choice of mode, so that no text is lost.

#include <QImage>
#include <QRect>
#include <QString>

// The colours of the code's modules.
inline constexpr QRgb kQrDarkModule = 0xFFFFFFFF;
inline constexpr QRgb kQrLightModule = 0xFFF4430C;

// A null image when the text cannot be coded (empty, or too long for any QR version).
QImage MakeQrBitmap(const QString& Text);

// The provisioning text of an authenticator as a bitmap: one pixel per module, a quiet zone of one
// module, dark modules black on white. The text's ISO-8859-1 bytes go in one 8-bit segment, so an
// authenticator reads back exactly the characters the web service gave. A null image when the
// text cannot be coded.
QImage MakeProvisioningQrBitmap(const QString& Text);

// Where a bitmap of BitmapSize goes in a box of BoxSize: from the top-left corner, enlarged by the
// whole number that fits the box's narrower side (its width when it is narrower than tall, else
// its height); empty when the bitmap is empty.
QRect QrPaintRect(const QSize& BoxSize, const QSize& BitmapSize);
