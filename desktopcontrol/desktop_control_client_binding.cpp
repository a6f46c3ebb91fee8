// Binding the real-time client: the fifteen events that carry peer traffic go to the component's
// handlers. Each hooked handler holds the component weakly and the number of its binding; it
// does nothing once the component is gone or another binding (or none) is current.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

}  // namespace

void TZRTCDesktopControl::SetClientWebRTC(const std::shared_ptr<TWebRtcClientVcl>& Value) {
    Guarded("SetClientWebRTC", [&] {
        std::lock_guard lock(FBindingLock);
        if (const std::shared_ptr<TWebRtcClientVcl> previous = FClient.lock(); previous && previous != Value)
            UnhookClient(*previous);
        // A new number even for the same client: a handler of the earlier binding stays dead.
        static std::atomic<uint64_t> lastBinding{0};
        const uint64_t binding = Value ? ++lastBinding : 0;
        FBinding.store(binding);
        FClient = Value;
        if (Value)
            HookClient(*Value, binding);
    });
}

void TZRTCDesktopControl::HookClient(TWebRtcClientVcl& Client, uint64_t Binding) {
    // Each handler locks the component first and then compares the binding numbers: one that
    // an event took before a rebinding or before the destruction finds nothing to call.
    const std::weak_ptr<TZRTCDesktopControl> weak = weak_from_this();
    auto bind = [&](auto handler) {
        return [weak, Binding, handler](auto&&... args) {
            const std::shared_ptr<TZRTCDesktopControl> control = weak.lock();
            if (!control || control->FBinding.load() != Binding)
                return;
            handler(*control, std::forward<decltype(args)>(args)...);
        };
    };
    Client.EditEvents([&](TWebRtcClientEvents& events) {
        events.OnReceiveData = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QString& d) {
            c.ClientWebRTCReceiveData(s, d);
        });
        events.OnRenderFrame = bind([](TZRTCDesktopControl& c, TWebRtcClientVcl* s, bool local, bool yuv, int32_t rotation,
                                       const QString& id, int32_t w, int32_t h) {
            c.ClientWebRTCRenderFrame(s, local, yuv, rotation, id, w, h);
        });
        events.OnReceiveDataByte = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveDataByte(s, d);
        });
        events.OnReceiveFilesList = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveFilesList(s, d);
        });
        events.OnReceiveDesktopEvent = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveDesktopEvent(s, d);
        });
        events.OnReceiveCliBoard = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveCliBoard(s, d);
        });
        events.OnReceiveCliBoardHDROP = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveCliBoardHDROP(s, d);
        });
        events.OnReceiveChatMessage = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveChatMessage(s, d);
        });
        events.OnReceiveCustomScreenIcon = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveCustomScreenIcon(s, d);
        });
        events.OnStatusChanged = bind([](TZRTCDesktopControl& c, const TPeerRef& s, TWebrtcState state) {
            c.ClientWebRTCStatusChanged(s, state);
        });
        events.OnReceiveFilesToDelete = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveFilesToDelete(s, d);
        });
        events.OnReceiveFilesDeleted = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveFilesDeleted(s, d);
        });
        events.OnReceiveFilesToSend = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QByteArray& d) {
            c.ClientWebRTCReceiveFilesToSend(s, d);
        });
        events.OnReceiveFilesListFOO = bind([](TZRTCDesktopControl& c, const TPeerRef& s, QChar type, const QByteArray& d) {
            c.ClientWebRTCReceiveFilesListFOO(s, type, d);
        });
        events.OnReceiveFileToPrint = bind([](TZRTCDesktopControl& c, const TPeerRef& s, const QString& idfile,
                                              int32_t chunk, int32_t numchunk, int32_t size, const QString& checksum,
                                              const QByteArray& data) {
            c.ClientWebRTCReceiveFileToPrint(s, idfile, chunk, numchunk, size, checksum, data);
        });
    });
}

void TZRTCDesktopControl::UnhookClient(TWebRtcClientVcl& Client) {
    Client.EditEvents([](TWebRtcClientEvents& events) {
        events.OnReceiveData = nullptr;
        events.OnRenderFrame = nullptr;
        events.OnReceiveDataByte = nullptr;
        events.OnReceiveFilesList = nullptr;
        events.OnReceiveDesktopEvent = nullptr;
        events.OnReceiveCliBoard = nullptr;
        events.OnReceiveCliBoardHDROP = nullptr;
        events.OnReceiveChatMessage = nullptr;
        events.OnReceiveCustomScreenIcon = nullptr;
        events.OnStatusChanged = nullptr;
        events.OnReceiveFilesToDelete = nullptr;
        events.OnReceiveFilesDeleted = nullptr;
        events.OnReceiveFilesToSend = nullptr;
        events.OnReceiveFilesListFOO = nullptr;
        events.OnReceiveFileToPrint = nullptr;
    });
}
