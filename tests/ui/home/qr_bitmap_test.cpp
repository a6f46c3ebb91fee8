// The QR bitmaps, read back by the zbar decoder. The connection text's code is drawn inverted
// (white modules on orange), so the test turns it into dark-on-light grey first; the provisioning
// text's code is black on white. What comes out must be the text that went in.

#include "tests/ui/qr_decoder.h"
#include "ui/home/qr_bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr int kScale = 6;
constexpr int kBorder = 4;

// Dark modules (white in the bitmap) become black, light ones (orange) white.
QStringList Decode(const QImage& bitmap) {
    QImage view(bitmap.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            view.scanLine(y)[x] = bitmap.pixel(x, y) == kQrDarkModule ? 0 : 255;
    return DecodeQrCodes(view, kScale, kBorder * kScale);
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

TEST(ProvisioningQrBitmap, BlackOnWhiteBytesTheDecoderReadsBack) {
    const QString texts[] = {
        QStringLiteral("otpauth://totp/Zandrex%20Remote:123456789?secret=JBSWY3DPEHPK3PXP&issuer=Zandrex%20Remote"),
        // All digits: still one 8-bit segment, read back alike.
        QStringLiteral("123456789"),
        // A Latin-1 letter goes as its one byte.
        QStringLiteral("otpauth://totp/Caf\u00e9?secret=ABC"),
    };
    for (const QString& text : texts) {
        const QImage bitmap = MakeProvisioningQrBitmap(text);
        ASSERT_FALSE(bitmap.isNull()) << text.toStdString();
        const QStringList found = DecodeQrCodes(bitmap, kScale, kBorder * kScale);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // zbar hands the bytes over as it guesses their coding; the Latin-1 text compares by bytes.
        EXPECT_TRUE(found[0] == text || found[0].toLatin1() == text.toLatin1() || found[0].toUtf8() == text.toLatin1())
            << found[0].toStdString();
        for (int i = 0; i < bitmap.width(); ++i)
            EXPECT_EQ(bitmap.pixel(i, 0), qRgb(255, 255, 255));
        EXPECT_EQ(bitmap.pixel(1, 1), qRgb(0, 0, 0));
    }
    EXPECT_TRUE(MakeProvisioningQrBitmap(QString()).isNull());
}

TEST(ProvisioningQrBitmap, PaintedFromTheTopLeftByTheWholeScaleOfTheNarrowerSide) {
    const struct {
        QSize box, bitmap;
        QRect expected;
    } cases[] = {
        {{220, 220}, {37, 37}, {0, 0, 185, 185}},  // 5 x 37: a square box, by its height
        {{200, 300}, {39, 39}, {0, 0, 195, 195}},  // narrower than tall: by the width, 200 / 39 = 5
        {{300, 100}, {23, 23}, {0, 0, 92, 92}},    // wider than tall: by the height, 100 / 23 = 4
        {{20, 20}, {23, 23}, {}},                  // too small for one pixel per module: nothing
        {{220, 220}, {0, 0}, {}},                  // no bitmap: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(QrPaintRect(c.box, c.bitmap), c.expected) << c.box.width() << "x" << c.box.height();
}

}  // namespace
