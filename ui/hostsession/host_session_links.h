#pragma once
// What the host side of a live session reaches of the real-time client, the session component and
// the desktop-viewer links, as one set of calls: the window takes them from its own components
// (Through), a test records them. An empty member answers "none" (no peers, nothing sent).
//
// Threads: every call may be made from any thread; the components guard themselves.

#include "desktopcontrol/control_pc.h"
#include "transport/transfer_session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IPeer;
class TViewerList;
class TWebRtcClientVcl;
class TZRTCDesktopControl;

// One desktop-viewer link of an outgoing session, as the clipboard relay sees it: the rights its
// host granted, and its line.
struct ViewerPipeRef {
    bool shareClipboard = true;
    bool allowFileSharing = true;
    std::function<bool(const QString& line)> sendLine{};
};

struct HostSessionLinks {
    // The client's peers, a snapshot (TPeersConnected.ToArray).
    std::function<std::vector<std::shared_ptr<IPeer>>()> peers{};
    // The client holds a peer of that id (ContainPeer).
    std::function<bool(const QString& id)> containPeer{};
    // TZRTCDesktopControl.SecureSendPackToPeer without a new data channel.
    std::function<bool(const QString& id, TPackType kind, const QString& text, const QByteArray& data, int timeoutMs)>
        sendPack{};
    // TZRTCDesktopControl.SecureSendClipboardToPeer: the text in 63000-byte pieces.
    std::function<bool(const QString& id, const QByteArray& data, int timeoutMs)> sendClipboardPieces{};
    // TZRTCDesktopControl.ReqCloseCall.
    std::function<void(const QString& id)> reqCloseCall{};
    // The controller registry: a snapshot, and one controller (null when absent).
    std::function<std::vector<IControlPCPtr>()> controls{};
    std::function<IControlPCPtr(const QString& id)> findControl{};
    // The transfer's gate: the peer may fetch these local files, and no others this side did not
    // offer it otherwise (IFileTransfer.OfferFiles).
    std::function<void(const QString& id, const QStringList& localFiles)> offerFiles{};
    // The desktop-viewer links of outgoing sessions, a copy of the list.
    std::function<std::vector<ViewerPipeRef>()> viewerPipes{};

    // The window's own: each call reaches the component only while it still exists.
    static HostSessionLinks Through(const std::weak_ptr<TWebRtcClientVcl>& client,
                                    const std::weak_ptr<TZRTCDesktopControl>& control,
                                    const std::weak_ptr<TViewerList>& viewers);
};
