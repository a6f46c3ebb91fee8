#include "transport/local_frame_feed.h"

#include "transport/frame_callbacks.h"

TLocalFrameFeed::TLocalFrameFeed(IWebrtcClient& Client) : FClient(Client) {
    FRenderer = {this, &IgnoreFrameSize, &LocalRenderFrameCallback};
}

void TLocalFrameFeed::Deliver(const uint8_t* Frame, int32_t Width, int32_t Height) {
    FLatest.TryStore(Frame, Width, Height, 4, 0);
    FPool.Start([this, Width, Height] { RenderLocalFrame(FClient, Width, Height); });
}
