// The QR bitmap of a connection text, read back by the zbar decoder: the code is drawn inverted
// (white modules on orange), so the test turns it into dark-on-light grey, enlarges it and adds a
// light border before decoding; what comes out must be the text that went in.

#include "ui/home/qr_bitmap.h"

#include <QImage>
#include <gtest/gtest.h>
#include <zbar.h>

#include <memory>

namespace {

using namespace zbar;

constexpr int kScale = 6;
constexpr int kBorder = 4;

// Dark modules (white in the bitmap) become black, light ones (orange) white.
QImage DecoderView(const QImage& bitmap) {
    const int side = (bitmap.width() + 2 * kBorder) * kScale;
    QImage grey(side, side, QImage::Format_Grayscale8);
    grey.fill(255);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const uchar value = bitmap.pixel(x, y) == kQrDarkModule ? 0 : 255;
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx)
                    grey.scanLine((y + kBorder) * kScale + dy)[(x + kBorder) * kScale + dx] = value;
        }
    return grey;
}

struct ScannerFree {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageFree {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

// The texts of the QR codes zbar finds in the bitmap.
QStringList Decode(const QImage& bitmap) {
    const QImage grey = DecoderView(bitmap);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    std::unique_ptr<zbar_image_scanner_t, ScannerFree> scanner(zbar_image_scanner_create());
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar_image_t, ImageFree> image(zbar_image_create());
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image.get(), pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList found;
    if (zbar_scan_image(scanner.get(), image.get()) <= 0)
        return found;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol; symbol = zbar_symbol_next(symbol))
        found << QString::fromUtf8(zbar_symbol_get_data(symbol));
    return found;
}

TEST(QrBitmap, TheDecoderReadsBackTheConnectionTexts) {
    const QString texts[] = {
        QStringLiteral("123456789"),
        // The identifier and a numeric access code run together, as a connection string.
        QStringLiteral("1234567890042424242"),
        QString(300, QLatin1Char('7')),
        // Not all digits: the encoder picks another mode and nothing is lost.
        QStringLiteral("123456789 k7P2x9q"),
    };
    for (const QString& text : texts) {
        const QImage bitmap = MakeQrBitmap(text);
        ASSERT_FALSE(bitmap.isNull()) << text.toStdString();
        EXPECT_EQ(Decode(bitmap), QStringList{text}) << text.toStdString();
    }
}

TEST(QrBitmap, OnePixelPerModuleWithAQuietZoneOfOneInTheProgramsColours) {
    const QImage bitmap = MakeQrBitmap(QStringLiteral("123456789"));
    // Version 1 is 21 modules wide; one module of quiet zone on each side.
    ASSERT_EQ(bitmap.size(), QSize(23, 23));
    for (int i = 0; i < bitmap.width(); ++i) {
        EXPECT_EQ(bitmap.pixel(i, 0), kQrLightModule);
        EXPECT_EQ(bitmap.pixel(0, i), kQrLightModule);
        EXPECT_EQ(bitmap.pixel(i, bitmap.height() - 1), kQrLightModule);
    }
    // The finder pattern's corner module is dark.
    EXPECT_EQ(bitmap.pixel(1, 1), kQrDarkModule);
    EXPECT_EQ(qRed(kQrLightModule), 244);
    EXPECT_EQ(qGreen(kQrLightModule), 67);
    EXPECT_EQ(qBlue(kQrLightModule), 12);
}

TEST(QrBitmap, NothingToCodeGivesNoBitmap) {
    EXPECT_TRUE(MakeQrBitmap(QString()).isNull());
    // Beyond the largest QR version.
    EXPECT_TRUE(MakeQrBitmap(QString(8000, QLatin1Char('9'))).isNull());
}

}  // namespace
