#include "ui/home/qr_bitmap.h"

#include "foundation/program_log.h"

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kQuietZone = 1;

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeFree>;

bool AllDigits(const QByteArray& text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

struct QrInputFree {
    void operator()(QRinput* input) const { QRinput_free(input); }
};

// The whole text as one segment of `mode`, in the smallest version that holds it.
QrCodePtr EncodeSegment(QRencodeMode mode, const QByteArray& text) {
    std::unique_ptr<QRinput, QrInputFree> input(QRinput_new2(0, QR_ECLEVEL_L));
    if (!input || QRinput_append(input.get(), mode, text.size(), reinterpret_cast<const unsigned char*>(text.constData())) != 0)
        return nullptr;
    return QrCodePtr(QRcode_encodeInput(input.get()));
}

QrCodePtr Encode(const QByteArray& text) {
    if (AllDigits(text))
        return EncodeSegment(QR_MODE_NUM, text);
    // Mixed text: the encoder splits it into the densest modes itself (digit runs stay numeric).
    return QrCodePtr(QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
}

// One pixel per module inside a quiet zone of one module.
QImage Draw(const QRcode& code, QRgb dark, QRgb light) {
    const int side = code.width + 2 * kQuietZone;
    QImage bitmap(side, side, QImage::Format_RGB32);
    bitmap.fill(light);
    for (int row = 0; row < code.width; ++row)
        for (int column = 0; column < code.width; ++column)
            if (code.data[row * code.width + column] & 1)
                bitmap.setPixel(column + kQuietZone, row + kQuietZone, dark);
    return bitmap;
}

}  // namespace

QImage MakeQrBitmap(const QString& Text) {
    const QByteArray bytes = Text.toUtf8();
    if (bytes.isEmpty())
        return {};
    const QrCodePtr code = Encode(bytes);
    if (!code) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.UpdateIDAndPassword] text not coded, length ") +
                        QString::number(bytes.size()),
                    true);
        return {};
    }
    return Draw(*code, kQrDarkModule, kQrLightModule);
}

QImage MakeProvisioningQrBitmap(const QString& Text) {
    const QByteArray bytes = Text.toLatin1();
    if (bytes.isEmpty())
        return {};
    const QrCodePtr code = EncodeSegment(QR_MODE_8, bytes);
    if (!code) {
        GF_WriteLog(QStringLiteral("[TForm_TwoFactorAuth.UpdateQrCode] text not coded, length ") + QString::number(bytes.size()),
                    true);
        return {};
    }
    return Draw(*code, qRgb(0, 0, 0), qRgb(255, 255, 255));
}

QRect QrPaintRect(const QSize& BoxSize, const QSize& BitmapSize) {
    if (BitmapSize.width() < 1 || BitmapSize.height() < 1)
        return {};
    const int scale = BoxSize.width() < BoxSize.height() ? BoxSize.width() / BitmapSize.width()
                                                         : BoxSize.height() / BitmapSize.height();
    return QRect(0, 0, scale * BitmapSize.width(), scale * BitmapSize.height());
}
