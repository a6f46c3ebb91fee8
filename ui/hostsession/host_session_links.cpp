#include "ui/hostsession/host_session_links.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/file_transfer_interface.h"
#include "transport/webrtc_client_vcl.h"
#include "viewerlink/viewer_list.h"

HostSessionLinks HostSessionLinks::Through(const std::weak_ptr<TWebRtcClientVcl>& client,
                                           const std::weak_ptr<TZRTCDesktopControl>& control,
                                           const std::weak_ptr<TViewerList>& viewers) {
    HostSessionLinks links;
    links.peers = [client] {
        const auto held = client.lock();
        return held ? held->PeersList().ToArray() : std::vector<std::shared_ptr<IPeer>>{};
    };
    links.containPeer = [client](const QString& id) {
        const auto held = client.lock();
        return held && held->ContainPeer(id);
    };
    links.sendPack = [control](const QString& id, TPackType kind, const QString& text, const QByteArray& data,
                               int timeoutMs) {
        const auto held = control.lock();
        uint64_t channel = 0;
        return held && held->SecureSendPackToPeer(id, kind, text, channel, false, data, timeoutMs);
    };
    links.sendClipboardPieces = [control](const QString& id, const QByteArray& data, int timeoutMs) {
        const auto held = control.lock();
        return held && held->SecureSendClipboardToPeer(id, data, timeoutMs);
    };
    links.offerFiles = [control](const QString& id, const QStringList& localFiles) {
        const auto held = control.lock();
        if (const std::shared_ptr<IFileTransfer> transfer = held ? held->getFileTransfer() : nullptr)
            transfer->OfferFiles(id, localFiles);
    };
    links.reqCloseCall = [control](const QString& id) {
        if (const auto held = control.lock())
            held->ReqCloseCall(id);
    };
    links.controls = [control] {
        const auto held = control.lock();
        return held ? held->GetControls().ToArray() : std::vector<IControlPCPtr>{};
    };
    links.findControl = [control](const QString& id) {
        IControlPCPtr found;
        if (const auto held = control.lock())
            held->GetControls().TryGetControl(id, found);
        return found;
    };
    links.viewerPipes = [viewers] {
        std::vector<ViewerPipeRef> pipes;
        const auto held = viewers.lock();
        if (!held)
            return pipes;
        for (const TViewerList::Link& link : held->snapshot()) {
            if (!link)
                continue;
            const PipeViewerState state = link->state();
            pipes.push_back({.shareClipboard = state._shareClipboard,
                             .allowFileSharing = state._allowFileSharing,
                             .sendLine = [link](const QString& line) { return link->SendLine(line); }});
        }
        return pipes;
    };
    return links;
}
