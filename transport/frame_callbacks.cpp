#include "transport/frame_callbacks.h"

#include "platform/desktop_attachment.h"
#include "transport/boundary_guard.h"
#include "transport/local_frame_feed.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_interface.h"

void RemoteRenderFrameCallback(void* arg, const uint8_t* frame, int32_t width, int32_t height) {
    auto* peer = static_cast<IPeer*>(arg);
    if (peer == nullptr)
        return;
    peer->RemoteFrame().TryStore(frame, width, height, 4, 0);
    const QString id = peer->GetIdPeer();
    IWebrtcClient* client = peer->GetClient();
    if (id.isEmpty() || client == nullptr)
        return;
    // A failing handler must not reach the library's render thread.
    RunGuarded([client](const QString& line) { client->WriteClientLog(line); }, "RemoteRenderFrameCallback.RenderFrame",
               [&] { client->RenderFrame(false, false, 0, id, width, height); });
}

void LocalRenderFrameCallback(void* arg, const uint8_t* frame, int32_t width, int32_t height) {
    if (auto* feed = static_cast<TLocalFrameFeed*>(arg))
        feed->Deliver(frame, width, height);
}

void IgnoreFrameSize(void* /*arg*/, int32_t /*width*/, int32_t /*height*/) {}

void RenderLocalFrame(IWebrtcClient& Client, int32_t width, int32_t height) {
    // A pool task never dies of a handler's error.
    RunGuarded([&Client](const QString& line) { Client.WriteClientLog(line); }, "RenderLocalFrame.RenderFrame", [&] {
        DesktopAttachment::AttachToInputDesktop();
        Client.RenderFrame(true, false, 0, QString(), width, height);
    });
}
