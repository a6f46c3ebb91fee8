#include "ui/viewer/frame_image.h"

#include "transport/frame_buffer.h"

QImage FrameImageFromPixels(const uint8_t* Pixels, int32_t Width, int32_t Height) {
    if (!Pixels || Width <= 0 || Height <= 0)
        return {};
    // Wrapping first and copying once gives an image that owns its bytes.
    return QImage(Pixels, Width, Height, qsizetype(Width) * 4, QImage::Format_RGB32).copy();
}

QImage FrameImageFromBuffer(const TFrameBuffer& Frame) {
    return Frame.Read([](const TFrameView& view) {
        if (view.Bpp != 4 || view.Stride != view.Width * 4)
            return QImage();
        return FrameImageFromPixels(view.Bytes, view.Width, view.Height);
    });
}
