#pragma once
// One video frame kept between the library's render thread and the readers of the program, with
// its own lock. The render thread only tries the lock, so a slow reader costs a skipped copy and
// never stalls the library; a reader sees the bytes only inside Read, under the lock, or takes a
// Copy. No address of the bytes leaves the lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The frame as a reader sees it inside Read: Bytes is null when no frame is held. Valid only
// during the call.
struct TFrameView {
    const uint8_t* Bytes = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Bpp = 0;      // bytes per pixel
    int32_t Stride = 0;   // bytes per row (rows are packed)
    int64_t Length = 0;   // Stride x Height
};

// A frame taken out of the buffer: its own bytes (packed rows) with their size.
struct TFrameCopy {
    std::vector<uint8_t> Bytes;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Bpp = 0;
    int32_t Stride = 0;
};

class TFrameBuffer {
public:
    TFrameBuffer() = default;
    TFrameBuffer(const TFrameBuffer&) = delete;
    TFrameBuffer& operator=(const TFrameBuffer&) = delete;

    // Copies a frame of W x H pixels of Bpp bytes, rows SrcStride bytes apart (0 = packed rows).
    // The buffer grows when the frame is larger and never shrinks. Nothing happens for a null
    // source, a size that is not positive, or rows that would overlap. Waits for a reader.
    void Store(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride);
    // Store for the render path: returns false, and copies nothing, when a reader holds the lock.
    bool TryStore(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride);
    // Makes Buffer (Capacity bytes) the frame buffer; the size of the frame is unknown until the
    // next Store, so width, height and length read 0.
    void Adopt(std::unique_ptr<uint8_t[]> Buffer, int64_t Capacity);
    // Releases the bytes and zeroes every size.
    void Clear();

    // Calls Reader(const TFrameView&) under the lock and returns what it returns. The reader must
    // not keep the address, nor call back into this buffer.
    template <class Reader>
    decltype(auto) Read(Reader&& reader) const {
        std::lock_guard lock(FLock);
        return reader(ViewLocked());
    }
    // The frame's bytes and size; empty when no frame is held.
    TFrameCopy Copy() const;
    // Bytes the buffer can hold without growing.
    int64_t Capacity() const;

private:
    void StoreLocked(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride);
    TFrameView ViewLocked() const;

    mutable std::mutex FLock;  // guards every member below
    std::unique_ptr<uint8_t[]> FBytes;
    int64_t FCapacity = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FBpp = 0;
    int32_t FStride = 0;
    int64_t FLength = 0;
};
