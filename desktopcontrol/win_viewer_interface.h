#pragma once
// The viewer of one remote host as the session component and the viewer's own threads reach it.
// The viewer itself is a widget (ui/viewer/); this side names only what it offers, so that the
// session component stays free of widgets. The interface does not own the viewer: its owner
// releases it, after which no holder may call it.
//
// The operations keep the viewer's order; the input writers are those the drawing panel calls
// with positions already in host-desktop pixels. No operation throws.

#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/input_injector.h"
#include "desktopcontrol/viewer_status.h"
#include "foundation/host_pc.h"
#include "foundation/screen_info_icon.h"
#include "foundation/video_quality.h"

#include <QString>
#include <QStringList>
#include <QDateTime>
#include <cstdint>
#include <memory>
#include <vector>

class IDesktopControl;
class QImage;
class TFrameBuffer;
class TPeer;

// The keys and buttons held during a mouse action.
struct TShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Left = false;
    bool Right = false;
    bool Middle = false;
    bool Double = false;
    friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

class IWinViewer {
public:
    virtual ~IWinViewer() = default;

    virtual QString GetID() = 0;                                   // 1: the host's id; empty on failure
    virtual int32_t DesktopHostHeight() = 0;                       // 2: 0 without a panel
    virtual int32_t DesktopHostWidth() = 0;                        // 3
    virtual int32_t GetStatsFrameWidth() = 0;                      // 4
    virtual int32_t GetStatsFrameHeight() = 0;                     // 5
    virtual void SetStatsFrameWidth(int32_t Value) = 0;            // 6
    virtual void SetStatsFrameHeight(int32_t Value) = 0;           // 7
    virtual void SetReadingStats(bool Value) = 0;                  // 8
    virtual bool GetReadingStats() = 0;                            // 9
    virtual THostPC GetHostPC() = 0;                               // 10: a snapshot
    // 11: the picture the panel shows, shared and never changed once made; null without one.
    virtual QImage getImage() = 0;
    virtual bool ISChanghingScreen() = 0;                          // 12
    virtual void SetPeer(std::shared_ptr<TPeer> Value) = 0;        // 13: also clears RunningAutoUpdate
    virtual std::shared_ptr<TPeer> GetPeer() = 0;                  // 14
    virtual void SetDesktopUnlocked() = 0;                         // 15
    virtual void DisconnectedByTheHost(TReasonsToDisconnect Reason) = 0;  // 16
    // 17: false without a panel. Off the main thread the change is queued and this returns true.
    virtual bool SetDesktop(int32_t IMGWidth, int32_t IMGHeight) = 0;
    virtual void SetStatus(ViewerStatus Value) = 0;                // 18
    virtual void SendMouseMove(int32_t X, int32_t Y) = 0;          // 21
    virtual void SendMouseWheel(int32_t X, int32_t Y, int32_t Delta) = 0;                           // 22
    virtual void SendMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;    // 23
    virtual void SendMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;  // 24
    virtual void SendDoubleClick() = 0;                            // 25
    virtual int64_t GetRecordingTime() = 0;                        // seconds recorded; 0 when not recording
    virtual int32_t GetConnectionAttempt() = 0;                    // ReconnectAttempt
    virtual void WriteLog(const QString& msg, bool Error, bool WriteHovewer) = 0;
    virtual void TryToReconnetHost(int64_t SecondsPassed) = 0;
    virtual bool ControlConnectionStatus() = 0;                    // true: the watchdog is to end
    virtual bool ClosingConnection() = 0;
    virtual void SetFileList(const QStringList& Value) = 0;
    virtual QStringList FileList() = 0;
    virtual void RemovedFiles(const QStringList& FilesDeleted) = 0;
    // The host's replies of its file manager: one removed item, a folder created, a drop path.
    virtual void RemovedFile(const QString& FileName) { (void)FileName; }
    virtual void AddDirectoryToFileBrowser(const QString& DirName) { (void)DirName; }
    virtual void SendPathToForm(const QString& Path) { (void)Path; }
    virtual std::shared_ptr<IDesktopControl> DesktopControl() = 0;

    // --- What the session component's peer-event handlers read and tell a viewer -------------
    // A viewer without a drawing panel keeps none of it: these answer as such a viewer would.
    // The status held by the panel; Unknow without one.
    virtual ViewerStatus Status() { return ViewerStatus::Unknow; }
    // The connection to the host failed (the viewer's reconnection takes over).
    virtual void ConnectionFailed() {}
    // The pointer's record as the panel draws it; an empty one without a panel.
    virtual TScreenInfoIcon ScreeCursroInfo() { return {}; }
    // The record replaced as a whole (its image included).
    virtual void SetScreeCursroInfo(const TScreenInfoIcon& Value) { (void)Value; }
    // The record's shape fields replaced; its image and its other fields stay.
    virtual void SetScreeCursroInfo(const QString& Name, bool Custom, bool Changed, bool IconChanged, QPoint Position,
                                    bool fIcon, uint32_t xHotspot, uint32_t yHotspot) {
        (void)Name, (void)Custom, (void)Changed, (void)IconChanged, (void)Position, (void)fIcon, (void)xHotspot,
            (void)yHotspot;
    }

    // --- What a host's text commands tell the viewer of that host (the controller's side) -----
    // Raised on the dispatching thread; a viewer without a drawing panel keeps what it can.
    virtual void SetChangingScreen(bool Value) { (void)Value; }
    virtual bool MonitorChanged() { return false; }
    virtual void SetMonitorChanged(bool Value) { (void)Value; }
    virtual void SetisRDPSession(bool Value) { (void)Value; }
    virtual void SetActiveMonitor(int32_t Value) { (void)Value; }
    // The host desktop's size forgotten: the next frame gives it again.
    virtual void ResetDesktop() {}
    // Raises the owner's OnReceiveMonitorsInfo.
    virtual void ReceiveMonitorsInfo(int32_t Count, int32_t Active, int32_t Width, int32_t Height) {
        (void)Count, (void)Active, (void)Width, (void)Height;
    }
    // The host's own size (ResolutionWidth, ResolutionHeigth), told by a host that streams scaled.
    virtual void SetHostResolution(int32_t Width, int32_t Height) { (void)Width, (void)Height; }
    // Also raises the owner's OnReceiveMonitorResolution.
    virtual void SetScreenResolutions(const std::vector<TZRTCScreenResolution>& Modes) { (void)Modes; }
    // Raises the owner's OnChangeMonitorResolution.
    virtual void ChangeMonitorResolution(int32_t Width, int32_t Height) { (void)Width, (void)Height; }
    virtual bool isRDPGUI() const { return true; }
    // Moves the status to RDPMinimized or back to Connected.
    virtual void SetisRDPGUI(bool Value) { (void)Value; }
    virtual void SetLastContact(const QDateTime& Value) { (void)Value; }
    virtual void SetOnlyViewing(bool Value) { (void)Value; }
    virtual void SetFileSharing(bool Value) { (void)Value; }
    virtual void SetPrivateMode(bool Value) { (void)Value; }
    virtual void SetAltKeyboard(bool Value) { (void)Value; }
    virtual void SetCapsLockActive(bool Value) { (void)Value; }
    virtual void SetAlpahScreenCursor(bool Value) { (void)Value; }
    virtual void PrivateModeEvent(bool Active) { (void)Active; }
    // Raises the owner's OnChangeVideoQuality; the viewer's own quality stays.
    virtual void ChangeVideoQuality(TZRTCVideoQualty Quality) { (void)Quality; }
    // --- What a host's frames tell its viewer ---------------------------------------------------
    // The viewer shows its host (frames are taken).
    virtual bool IsActive() { return false; }
    // A frame arrived: the freeze checks and the reconnection attempts start again.
    virtual void FrameArrived() {}
    // Asks the host for its screen ("|Req|Screen|").
    virtual void RequestInfoMonitor() {}

    // The host description's monitor count.
    virtual void SetHostMonitorCount(int32_t Count) { (void)Count; }
    // The address-book account the viewer was opened from; empty when none.
    virtual QString AccountId() { return {}; }
    // The host's address-book entry was removed.
    virtual void SetHostOffBook() {}

    // A received frame: copied once, under the buffer's own lock, into the viewer's picture, which
    // the panel (and a recording) then keep as long as they use it. Any thread.
    virtual void SetFrame(const TFrameBuffer& Frame) = 0;
};
