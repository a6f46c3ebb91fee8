#include "foundation/bitmap_streams.h"

#include "foundation/global_vars.h"

#include <QtEndian>
#include <cmath>

namespace {

// Larger frames than any screen are refused before a byte is allocated.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

bool SizeAcceptable(int width, int height) {
    return width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels;
}

template <class T>
void Append(QByteArray& out, T value) {
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// The first byte of pixel (x, y); the caller keeps x and y inside the bitmap.
const uint8_t* PixelAt(const TBitmap24& bitmap, int x, int y) {
    return bitmap.Bgr.data() + (size_t(y) * bitmap.Width + x) * 3;
}

}  // namespace

bool GF_ResizeBitmapBilinear(TBitmap24& Bitmap, int NewWidth, int NewHeight) {
    if (Bitmap.Width < 2 || Bitmap.Height < 2 || !SizeAcceptable(NewWidth, NewHeight))
        return false;
    const double sx = double(NewWidth) / (Bitmap.Width - 1);
    const double sy = double(NewHeight) / (Bitmap.Height - 1);
    std::vector<uint8_t> scaled(size_t(NewWidth) * NewHeight * 3);
    uint8_t* out = scaled.data();
    for (int y = 0; y < NewHeight; ++y) {
        const double fy = y / sy;
        const int iy = int(fy);
        const double dy = fy - iy;
        for (int x = 0; x < NewWidth; ++x) {
            const double fx = x / sx;
            const int ix = int(fx);
            const double dx = fx - ix;
            const uint8_t* p00 = PixelAt(Bitmap, ix, iy);
            const uint8_t* p10 = PixelAt(Bitmap, ix + 1, iy);
            const uint8_t* p01 = PixelAt(Bitmap, ix, iy + 1);
            const uint8_t* p11 = PixelAt(Bitmap, ix + 1, iy + 1);
            for (int c = 0; c < 3; ++c) {
                const double value = p00[c] * (1 - dx) * (1 - dy) + p10[c] * dx * (1 - dy) + p01[c] * (1 - dx) * dy +
                                     p11[c] * dx * dy;
                *out++ = uint8_t(std::nearbyint(value));
            }
        }
    }
    Bitmap = {NewWidth, NewHeight, std::move(scaled)};
    return true;
}

QByteArray BitmapFileImage(const TBitmap24& Bitmap) {
    if (!SizeAcceptable(Bitmap.Width, Bitmap.Height) || Bitmap.Bgr.size() != size_t(Bitmap.Width) * Bitmap.Height * 3)
        return {};
    const uint32_t stride = (uint32_t(Bitmap.Width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(Bitmap.Height);
    constexpr uint32_t kHeadersSize = 14 + 40;
    QByteArray file;
    file.reserve(kHeadersSize + imageSize);
    file.append("BM", 2);
    Append<uint32_t>(file, kHeadersSize + imageSize);
    Append<uint32_t>(file, 0);             // reserved
    Append<uint32_t>(file, kHeadersSize);  // offset of the pixels
    Append<uint32_t>(file, 40);            // BITMAPINFOHEADER
    Append<int32_t>(file, Bitmap.Width);
    Append<int32_t>(file, Bitmap.Height);  // positive: rows bottom-up
    Append<uint16_t>(file, 1);             // planes
    Append<uint16_t>(file, 24);            // bits per pixel
    Append<uint32_t>(file, 0);             // no compression
    Append<uint32_t>(file, imageSize);
    Append<int32_t>(file, 0);              // horizontal resolution: unknown
    Append<int32_t>(file, 0);
    Append<uint32_t>(file, 0);             // no palette
    Append<uint32_t>(file, 0);
    const QByteArray padding(int(stride - uint32_t(Bitmap.Width) * 3), '\0');
    for (int y = Bitmap.Height - 1; y >= 0; --y) {
        file.append(reinterpret_cast<const char*>(PixelAt(Bitmap, 0, y)), Bitmap.Width * 3);
        file.append(padding);
    }
    return file;
}

QByteArray GF_BitmapStreamFromRGB(const uint8_t* Bytes, int64_t ByteCount, int Width, int Height) {
    if (!Bytes || !SizeAcceptable(Width, Height) || ByteCount < int64_t(Width) * Height * 3)
        return {};
    TBitmap24 bitmap{Width, Height, std::vector<uint8_t>(size_t(Width) * Height * 3)};
    for (size_t i = 0; i < bitmap.Bgr.size(); i += 3) {
        bitmap.Bgr[i] = Bytes[i + 2];
        bitmap.Bgr[i + 1] = Bytes[i + 1];
        bitmap.Bgr[i + 2] = Bytes[i];
    }
    return BitmapFileImage(bitmap);
}

QByteArray GF_BitmapStreamFromBGRA(const uint8_t* Bytes, int Width, int Height) {
    if (!Bytes || !SizeAcceptable(Width, Height))
        return {};
    TBitmap24 bitmap{Width, Height, std::vector<uint8_t>(size_t(Width) * Height * 3)};
    for (size_t pixel = 0; pixel < size_t(Width) * Height; ++pixel)
        std::copy_n(Bytes + pixel * 4, 3, bitmap.Bgr.begin() + pixel * 3);
    if (!GF_ResizeBitmapBilinear(bitmap, GV_ThumbnailWidth.load(), GV_ThumbnailHeight.load()))
        return {};
    return BitmapFileImage(bitmap);
}
