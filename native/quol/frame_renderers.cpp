#include "native/quol/frame_renderers.h"

#include "native/quol/gobject_glue.h"
#include "native/quol/yuv_to_bgra.h"

#include <gst/video/video.h>

#include <cstring>
#include <utility>

namespace quol {
namespace {

// The frame as packed BGRA rows: converted from planar video, or the frame's own bytes when they
// are packed already, or a copy without the row padding.
const std::uint8_t* packedPixels(const GstVideoFrame& frame, std::vector<std::uint8_t>& buffer) {
    if (YuvToBgra::handles(frame.info)) {
        YuvToBgra::convert(frame, buffer);
        return buffer.data();
    }
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int rowLength = width * 4;
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* pixels = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    if (stride == rowLength)
        return pixels;
    buffer.resize(static_cast<std::size_t>(rowLength) * height);
    for (int row = 0; row < height; ++row)
        std::memcpy(buffer.data() + static_cast<std::size_t>(row) * rowLength, pixels + static_cast<std::size_t>(row) * stride,
                    rowLength);
    return buffer.data();
}

}  // namespace

FrameRenderers::FrameRenderers(Poster poster) : FPoster(std::move(poster)) {}

FrameRenderers::~FrameRenderers() {
    if (FPending)
        gst_sample_unref(FPending);
}

void FrameRenderers::add(VideoRenderer renderer) {
    {
        std::lock_guard guard(FLock);
        FRenderers.push_back(std::move(renderer));
        // The new renderer learns the size with its first frame.
        FWidth = FHeight = 0;
        if (!FPending || FPosted)
            return;
        FPosted = true;
    }
    postRender();
}

void FrameRenderers::postRender() {
    FPoster([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->renderPending();
    });
}

bool FrameRenderers::empty() const {
    std::lock_guard guard(FLock);
    return FRenderers.empty();
}

void FrameRenderers::offer(GstSample* sample) {
    {
        std::lock_guard guard(FLock);
        if (FPending)
            gst_sample_unref(FPending);
        FPending = gst_sample_ref(sample);
        // Without a renderer yet the frame waits for the first one: a still screen's first
        // picture may be the only frame for a long while.
        if (FPosted || FRenderers.empty())
            return;
        FPosted = true;
    }
    postRender();
}

void FrameRenderers::renderPending() {
    GstSample* sample;
    std::vector<VideoRenderer> renderers;
    bool sizeChanged;
    GstVideoInfo info;
    {
        std::lock_guard guard(FLock);
        sample = std::exchange(FPending, nullptr);
        FPosted = false;
        if (!sample)
            return;
        if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
            (!YuvToBgra::handles(info) && GST_VIDEO_INFO_COMP_PSTRIDE(&info, 0) != 4)) {
            gst_sample_unref(sample);
            return;
        }
        sizeChanged = info.width != FWidth || info.height != FHeight;
        FWidth = info.width;
        FHeight = info.height;
        renderers = FRenderers;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        gst_sample_unref(sample);
        return;
    }
    const int width = info.width;
    const int height = info.height;
    const std::uint8_t* pixels = packedPixels(frame, FPacked);
    shielded("FrameRenderers.renderPending", [&] {
        for (const auto& renderer : renderers) {
            if (sizeChanged && renderer.setSize)
                renderer.setSize(width, height);
            if (renderer.frame)
                renderer.frame(pixels, width, height);
        }
    });
    gst_video_frame_unmap(&frame);
    gst_sample_unref(sample);
}

}  // namespace quol
