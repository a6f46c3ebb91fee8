#include "transport/frame_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

void TFrameBuffer::Store(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride) {
    std::lock_guard lock(FLock);
    StoreLocked(Source, W, H, Bpp, SrcStride);
}

bool TFrameBuffer::TryStore(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride) {
    std::unique_lock lock(FLock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    StoreLocked(Source, W, H, Bpp, SrcStride);
    return true;
}

void TFrameBuffer::StoreLocked(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride) {
    if (Source == nullptr || W <= 0 || H <= 0 || Bpp <= 0)
        return;
    const int64_t rowLength = int64_t(W) * Bpp;
    if (rowLength > std::numeric_limits<int32_t>::max())
        return;
    const int64_t stride = SrcStride == 0 ? rowLength : SrcStride;
    if (stride < rowLength)
        return;  // rows would overlap: not a frame
    const int64_t size = rowLength * H;
    if (FCapacity < size) {
        FBytes.reset(new uint8_t[size_t(size)]);
        FCapacity = size;
    }
    if (stride == rowLength) {
        std::memcpy(FBytes.get(), Source, size_t(size));
    } else {
        for (int32_t row = 0; row < H; ++row)
            std::memcpy(FBytes.get() + row * rowLength, Source + row * stride, size_t(rowLength));
    }
    FWidth = W;
    FHeight = H;
    FBpp = Bpp;
    FStride = int32_t(rowLength);
    FLength = size;
}

void TFrameBuffer::Adopt(std::unique_ptr<uint8_t[]> Buffer, int64_t Capacity) {
    std::lock_guard lock(FLock);
    FBytes = std::move(Buffer);
    FCapacity = FBytes ? std::max<int64_t>(Capacity, 0) : 0;
    FWidth = FHeight = FBpp = FStride = 0;
    FLength = 0;
}

void TFrameBuffer::Clear() { Adopt(nullptr, 0); }

TFrameView TFrameBuffer::ViewLocked() const {
    if (!FBytes || FLength == 0)
        return {};
    return {FBytes.get(), FWidth, FHeight, FBpp, FStride, FLength};
}

TFrameCopy TFrameBuffer::Copy() const {
    return Read([](const TFrameView& frame) {
        if (frame.Bytes == nullptr)
            return TFrameCopy{};
        return TFrameCopy{{frame.Bytes, frame.Bytes + frame.Length}, frame.Width, frame.Height, frame.Bpp, frame.Stride};
    });
}

int64_t TFrameBuffer::Capacity() const {
    std::lock_guard lock(FLock);
    return FCapacity;
}
