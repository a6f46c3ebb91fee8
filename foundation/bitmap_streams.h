#pragma once
// Bitmaps of the history thumbnails: frames of the screen scaled down and kept as 24-bit BMP
// file images (the history table stores them; the viewer companion reads them back). Every
// operation fails as a whole: an empty result, never a partial image.

#include <QByteArray>
#include <cstdint>
#include <vector>

// A 24-bit bitmap in memory: top row first, 3 bytes per pixel in the order blue, green, red, no
// row padding.
struct TBitmap24 {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bgr;
};

// Scales the bitmap to NewWidth x NewHeight: sx := NewWidth / (width - 1), sy := NewHeight /
// (height - 1); target (x, y) reads the source at (x / sx, y / sy) and weighs its four
// neighbours bilinearly, each channel rounded to the nearest integer (half to even). False, the
// bitmap unchanged, when the source is one pixel wide or high (no scale factor) or a size is not
// positive.
bool GF_ResizeBitmapBilinear(TBitmap24& Bitmap, int NewWidth, int NewHeight);

// The BMP file image of RGB bytes (3 per pixel, red first, top row first) of Width x Height;
// empty when ByteCount holds fewer than Width * Height * 3 bytes or a size is not positive.
QByteArray GF_BitmapStreamFromRGB(const uint8_t* Bytes, int64_t ByteCount, int Width, int Height);

// The BMP file image of a BGRA frame (4 bytes per pixel, top row first) of Width x Height scaled
// to GV_ThumbnailWidth x GV_ThumbnailHeight; empty on any failure, a frame one pixel wide or
// high included.
QByteArray GF_BitmapStreamFromBGRA(const uint8_t* Bytes, int Width, int Height);

// The 24-bit BMP file image of a bitmap (rows bottom-up, padded to 4 bytes, as the format wants);
// empty for an empty bitmap.
QByteArray BitmapFileImage(const TBitmap24& Bitmap);
