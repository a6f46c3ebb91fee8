// Binding the real-time client: every kind of received message (one router) and the frame and
// status events go to the component's handlers. Each hooked handler holds the component weakly and
// the number of its binding; it does nothing once the component is gone or another binding (or
// none) is current.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

}  // namespace

void TZRTCDesktopControl::SetClientWebRTC(const std::shared_ptr<TWebRtcClientVcl>& Value) {
    Guarded("SetClientWebRTC", [&] {
        FBound.BindClient(Value, &TZRTCDesktopControl::UnhookClient,
                          [this](TWebRtcClientVcl& Client, uint64_t Binding) { HookClient(Client, Binding); });
    });
}

void TZRTCDesktopControl::HookClient(TWebRtcClientVcl& Client, uint64_t Binding) {
    // Each handler locks the component first and then compares the binding numbers: one that
    // an event took before a rebinding or before the destruction finds nothing to call.
    const std::weak_ptr<TZRTCDesktopControl> weak = weak_from_this();
    auto bind = [&](auto handler) {
        return [weak, Binding, handler](auto&&... args) {
            const std::shared_ptr<TZRTCDesktopControl> control = weak.lock();
            if (!control || !control->FBound.IsCurrent(Binding))
                return;
            handler(*control, std::forward<decltype(args)>(args)...);
        };
    };
    // Every kind of received message to the component's handler of it; the library's dispatch
    // thread of the sending peer runs each (data_channel_router.h).
    using C = TZRTCDesktopControl;
    // A kind whose payload is its bytes alone goes to the member that takes them.
    auto bytes = [&](void (C::*Handler)(const TPeerRef&, const QByteArray&)) {
        return bind([Handler](C& c, const TPeerRef& s, const auto& m) { (c.*Handler)(s, m.Data); });
    };
    auto router = std::make_shared<DataChannelRouter>();
    router->on<received::Text>(bind([](C& c, const TPeerRef& s, const received::Text& m) {
              c.ClientWebRTCReceiveData(s, m.Data);
          }))
        .on<received::FileChunk>(bytes(&C::ClientWebRTCReceiveDataByte))
        .on<received::FilesList>(bytes(&C::ClientWebRTCReceiveFilesList))
        .on<received::FilesToDelete>(bytes(&C::ClientWebRTCReceiveFilesToDelete))
        .on<received::FilesDeleted>(bytes(&C::ClientWebRTCReceiveFilesDeleted))
        .on<received::FilesToSend>(bytes(&C::ClientWebRTCReceiveFilesToSend))
        .on<received::FilesListOO>(bind([](C& c, const TPeerRef& s, const received::FilesListOO& m) {
            c.ClientWebRTCReceiveFilesListFOO(s, m.ListType, m.Data);
        }))
        .on<received::DesktopEvent>(bind([](C& c, const TPeerRef& s, const received::DesktopEvent& m) {
            c.FInput.Received(s, m.Data);
        }))
        .on<received::Clipboard>(bind([](C& c, const TPeerRef& s, const received::Clipboard& m) {
            c.FClipboard.ReceivedText(s, m.Data);
        }))
        .on<received::ClipboardFiles>(bind([](C& c, const TPeerRef& s, const received::ClipboardFiles& m) {
            c.FClipboard.ReceivedFiles(s, m.Data);
        }))
        .on<received::Chat>(bind([](C& c, const TPeerRef& s, const received::Chat& m) { c.FChat.Received(s, m.Data); }))
        .on<received::PointerIcon>(bytes(&C::ClientWebRTCReceiveCustomScreenIcon))
        .on<received::PrintChunk>(bind([](C& c, const TPeerRef& s, const received::PrintChunk& m) {
            const TPrintChunk& p = m.Chunk;
            c.ClientWebRTCReceiveFileToPrint(s, p.IdFile, p.Chunk, p.NumChunk, p.ChunkSize, p.Checksum, p.Data);
        }));
    Client.EditEvents([&](TWebRtcClientEvents& events) {
        events.Received = std::move(router);
        events.OnRenderFrame = bind([](C& c, TWebRtcClientVcl* s, bool local, bool yuv, int32_t rotation,
                                       const QString& id, int32_t w, int32_t h) {
            c.ClientWebRTCRenderFrame(s, local, yuv, rotation, id, w, h);
        });
        events.OnStatusChanged = bind([](C& c, const TPeerRef& s, TWebrtcState state) {
            c.ClientWebRTCStatusChanged(s, state);
        });
    });
}

void TZRTCDesktopControl::UnhookClient(TWebRtcClientVcl& Client) {
    Client.EditEvents([](TWebRtcClientEvents& events) {
        events.Received = nullptr;
        events.OnRenderFrame = nullptr;
        events.OnStatusChanged = nullptr;
    });
}
