#pragma once
// A received frame as the viewer keeps it: its own copy of the pixels in an implicitly shared
// QImage (32-bit, blue green red and an ignored fourth byte, rows top-down), never changed once
// made. The panel paints from it and a recording reads it while the producer already writes the
// next frame elsewhere.

#include <QImage>
#include <cstdint>

class TFrameBuffer;

// The buffer's current frame, copied under the buffer's own lock; null when the buffer holds no
// frame or its pixels are not 4 bytes. Any thread.
QImage FrameImageFromBuffer(const TFrameBuffer& Frame);
// A copy of Width x Height pixels of 4 bytes, rows packed; null for a null source or a size that
// is not positive. Any thread.
QImage FrameImageFromPixels(const uint8_t* Pixels, int32_t Width, int32_t Height);
