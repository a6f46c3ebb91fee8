#pragma once
// The session component's events, as one table the component owns and replaces as a whole: a
// thread raising an event takes the table current at that moment, so no handler is ever read
// while it is being assigned. Most events arrive on worker threads or the client's threads; a
// handler that touches the user interface hands its work to the main thread itself.

#include "desktopcontrol/control_pc.h"
#include "desktopcontrol/desktop_control_types.h"
#include "transport/file_to_print.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class IPeer;

struct TZRTCDesktopControlEvents {
    using TPeerRef = std::shared_ptr<IPeer>;
    // A controller with a new peer id entered the registry; always on a worker thread.
    std::function<void(const IControlPCPtr& ControlConnected)> OnAddControl;
    // A controller was removed; always on the main thread.
    std::function<void(const IControlPCPtr& ControlConnected)> OnDeleteControl;
    std::function<void(const QString& idPeer, const QString& Msg)> OnReceiveChatMessage;
    std::function<void(const QString& idPeer, const QString& Msg)> OnReceiveCMDAppMessage;
    std::function<void(int32_t ActiveMonitor)> OnActiveMonitorChange;
    std::function<void(int32_t ActiveMonitor)> OnStartStreaming;
    std::function<void(int32_t ActiveMonitor)> OnStopStreaming;
    std::function<void(const QString& id, TPeerConnectionStatus State)> OnPeerConnectionStatusChange;
    std::function<void(const QString& id, const QString& idFile, const QString& TitleDoc, TFileToPrintStatus Status,
                       const QByteArray& fileToPrint)>
        OnReceiveFileToPrint;
    std::function<void(const QString& id, const QString& idFile, TFileToPrintStatus Status, int32_t Progress,
                       int32_t ToSend, int32_t Sending)>
        OnSendingfileToPrint;
    std::function<void(const QString& id, TPerrEvent EventType)> OnPeerEvent;
    std::function<void(int32_t ActiveMon, const TZRTCScreenResolution& ScreenSetting)> OnScreenResolutionChange;
    std::function<void(const TPeerRef& Sender, const QString& ClipbrdFormat, const QString& Values)> OnReceiveClipboard;
    // Controller side only.
    std::function<void(const TPeerRef& Sender, bool AllowControl, bool AllowFileSharing)> OnReceiveRigths;
};

using TZRTCDesktopControlEventsPtr = std::shared_ptr<const TZRTCDesktopControlEvents>;
