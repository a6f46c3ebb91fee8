#pragma once
// Reading QR codes back with the zbar decoder, which nobody here wrote: a picture is turned grey,
// enlarged by a whole number (nearest pixel) and given a white border before zbar looks at it.

#include <QImage>
#include <QStringList>
#include <memory>
#include <zbar.h>

namespace qr_decoder_detail {
using namespace zbar;  // the C interface lives in this namespace when included from C++
struct ScannerFree {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageFree {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};
}  // namespace qr_decoder_detail

// The texts (bytes read as Latin-1 when they are not UTF-8) of the QR codes zbar finds.
inline QStringList DecodeQrCodes(const QImage& Picture, int Scale = 1, int Border = 32) {
    const QImage source = Picture.convertToFormat(QImage::Format_Grayscale8);
    const int width = source.width() * Scale + 2 * Border;
    const int height = source.height() * Scale + 2 * Border;
    QByteArray pixels(qsizetype(width) * height, char(255));
    for (int y = 0; y < source.height() * Scale; ++y) {
        const uchar* line = source.constScanLine(y / Scale);
        for (int x = 0; x < source.width() * Scale; ++x)
            pixels[qsizetype(y + Border) * width + x + Border] = char(line[x / Scale]);
    }
    using namespace qr_decoder_detail;
    using namespace zbar;
    std::unique_ptr<zbar_image_scanner_t, ScannerFree> scanner(zbar_image_scanner_create());
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar_image_t, ImageFree> image(zbar_image_create());
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), unsigned(width), unsigned(height));
    zbar_image_set_data(image.get(), pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList found;
    if (zbar_scan_image(scanner.get(), image.get()) <= 0)
        return found;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol; symbol = zbar_symbol_next(symbol))
        found << QString::fromUtf8(zbar_symbol_get_data(symbol));
    return found;
}
