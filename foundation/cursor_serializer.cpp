#include "foundation/cursor_serializer.h"

#include <algorithm>
#include <png.h>

namespace {

uint32_t straightAlpha(uint32_t premultiplied) {
    const uint32_t alpha = premultiplied >> 24;
    if (alpha == 0 || alpha == 255)
        return alpha == 0 ? 0 : premultiplied;
    auto channel = [&](int shift) {
        const uint32_t value = (premultiplied >> shift) & 0xFF;
        return std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha) << shift;
    };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

std::vector<uint8_t> rgbaRows(const CursorBitmap& Bitmap) {
    std::vector<uint8_t> rgba(Bitmap.argb.size() * 4);
    for (size_t i = 0; i < Bitmap.argb.size(); ++i) {
        const uint32_t pixel = Bitmap.argb[i];
        rgba[i * 4 + 0] = uint8_t(pixel >> 16);
        rgba[i * 4 + 1] = uint8_t(pixel >> 8);
        rgba[i * 4 + 2] = uint8_t(pixel);
        rgba[i * 4 + 3] = uint8_t(pixel >> 24);
    }
    return rgba;
}

}  // namespace

CursorBitmap TCursorSerializer::CreateCursorImage(const CursorImage& Cursor) {
    if (Cursor.width <= 0 || Cursor.height <= 0 || Cursor.pixels.size() != size_t(Cursor.width) * size_t(Cursor.height))
        return {};
    CursorBitmap bitmap{Cursor.width, Cursor.height, {}};
    bitmap.argb.resize(Cursor.pixels.size());
    std::transform(Cursor.pixels.begin(), Cursor.pixels.end(), bitmap.argb.begin(), straightAlpha);
    return bitmap;
}

CursorBitmap TCursorSerializer::CreateCustomIBeamCursorImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return {};
    CursorBitmap bitmap{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0)};
    constexpr uint32_t kOpaqueBlack = 0xFF000000;
    auto set = [&](int32_t x, int32_t y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            bitmap.argb[size_t(y) * size_t(width) + size_t(x)] = kOpaqueBlack;
    };
    const int32_t cx = width / 2;
    const int32_t h = height / 2;
    const int32_t top = (height - h) / 2;
    const int32_t bottom = top + h - 1;
    const int32_t serif = (width / 3) / 2;
    for (int32_t y = top; y <= bottom; ++y)
        set(cx, y);
    for (int32_t x = cx - serif; x <= cx + serif; ++x) {
        set(x, top);
        set(x, bottom);
    }
    return bitmap;
}

QByteArray EncodeCursorPng(const CursorBitmap& Bitmap) {
    if (Bitmap.width <= 0 || Bitmap.height <= 0 || Bitmap.argb.size() != size_t(Bitmap.width) * size_t(Bitmap.height))
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    std::vector<uint8_t> rgba = rgbaRows(Bitmap);
    // libpng reports its errors by long jump; nothing with a destructor is made past this point.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToBuffer, nullptr);
    png_set_IHDR(png, info, png_uint_32(Bitmap.width), png_uint_32(Bitmap.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < Bitmap.height; ++y)
        png_write_row(png, rgba.data() + size_t(y) * size_t(Bitmap.width) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
