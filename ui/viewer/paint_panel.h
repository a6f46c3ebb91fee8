#pragma once
// The drawing panel of a viewer: paints the host's frames scaled to itself, the host's pointer,
// the privacy indicator, or the text of the viewer's state; forwards the local mouse to its
// viewer in host-desktop pixels; counts frames per second and watches whether the local mouse
// moves.
//
// Threads: SetFrame, SetDesktop's reader side, the status, the texts, the cursor record and the
// flags may be written from any thread (frames come from the real-time library's thread, states
// from the watchdog); painting, the mouse, the geometry and the samplers belong to the main
// thread, and work for it is queued there. The frame is an image of its own (frame_image.h), so a
// paint never reads memory the producer may reallocate.

#include "desktopcontrol/viewer_status.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/canvas_options.h"
#include "foundation/guarded_value.h"
#include "foundation/screen_info_icon.h"
#include "foundation/zrtc_txt_file_log.h"
#include "transport/thread_event_queue.h"
#include "ui/viewer/host_cursor_images.h"
#include "ui/viewer/panel_transform.h"
#include "ui/viewer/stopwatch.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TFD2DPaintPanel : public QWidget {
    Q_OBJECT
public:
    using TonShowMessage = std::function<void(QString& MSg)>;

    // Viewer: told the mouse; not owned, must outlive the panel (its owner does). Null for a panel
    // that forwards nothing. Reads the rendering option from IniPath ("SConf.ini" beside the
    // program when empty). Main thread.
    TFD2DPaintPanel(QWidget* Parent, IWinViewer* Viewer, const QString& IniPath = {});
    ~TFD2DPaintPanel() override;

    // A frame to paint: counted and kept when the panel is active and the image not null; the
    // repaint is queued to the main thread. Any thread.
    void SetFrame(QImage Frame);
    // A new host desktop size: false for a zero side or the current size; otherwise a picture of
    // another size is dropped until the next frame. Main thread.
    bool SetDesktop(int32_t HostDesktopWidth, int32_t HostDesktopHeight);
    // Refits and repaints. Main thread.
    void UpdatePanel();
    // Repaints now on the main thread, else queues the repaint there. Any thread.
    void SafeInvalidate();

    // The picture being shown; null without one. Any thread.
    QImage ImgBuffer() const;
    int32_t DesktopWidth() const { return _HostDesktopWidth; }
    int32_t DesktopHeight() const { return _HostDesktopHeight; }
    int32_t FPS() const { return _FPSFrame; }
    int64_t ConnectionTime() const { return _cTimeConnection.ElapsedMilliseconds() / 1000; }
    bool MouseMoving() const { return _MouseMoving; }
    int32_t GetMousePrevX() const { return _MousePrevX; }
    int32_t GetMousePrevY() const { return _MousePrevY; }
    // The last mouse position over the panel, in panel pixels.
    QPoint LastMousePosition() const { return {_LastMouseX, _LastMouseY}; }
    uint32_t InterpolationMode() const { return _InterpolationMode; }
    // Zoom, pan and transform of the last fit. Main thread.
    const TPanelView& View() const { return FView; }

    bool Active() const { return _Active; }
    void SetActive(bool Value) { _Active = Value; }
    ViewerStatus Status() const { return _status; }
    // Connected also starts the samplers. Any thread.
    void SetStatus(ViewerStatus Value);

    // Any thread; they take effect at the next paint.
    void SetPrivacyMode(bool Value) { _privacyModeActive = Value; }
    void SetCounterMsg(const QString& Value) { _counterMsg = Value; }
    QString CounterMsg() const { return _counterMsg; }
    void SetAttemptMSG(const QString& Value) { _AttemptMSG = Value; }
    QString AttemptMSG() const { return _AttemptMSG; }
    void SetOnlyVieving(bool Value) { _OnlyViewing = Value; }
    bool OnlyVieving() const { return _OnlyViewing; }
    void SetAlpahScreenCursor(bool Value) { _AlpahScreenCursor = Value; }
    bool AlpahScreenCursor() const { return _AlpahScreenCursor; }
    // The host's pointer: the local cursor takes its shape on the main thread as soon as it is
    // told, and the pointer's picture is repainted; a still screen brings no frame to wait for.
    void SetScreeCursroInfo(const TScreenInfoIcon& Value);
    TScreenInfoIcon ScreeCursroInfo() const { return _ScreeCursroInfo; }
    void SetOptions(const TZRTC2D2Canvas_Options& Value);
    TZRTC2D2Canvas_Options Options() const { return _Options; }
    // Main thread: the handler is called while painting.
    void SetOnShowMessage(TonShowMessage Handler) { _onShowMessage = std::move(Handler); }

    // The panel's own log, "ZRTC_D2D" in LogPath. Any thread.
    void SetLogPath(const QString& Value) { _LogPath = Value; }
    void SetLogActive(bool Value);
    bool LogActive() const { return _logActive; }
    void SetDebugOn(bool Value) { _debugOn = Value; }
    void WriteLog(const QString& Text, bool Error);

    // Rotation and mirrors of the picture; 0 and off at creation. Main thread.
    void SetRotation(double Degrees, bool FlipHoriz, bool FlipVert);

    void StartSamplers();
    void StopSamplers();
    bool SamplersRunning() const;
    // The samplers' ticks, every 1000 and 200 ms while they run: frames per second, and whether
    // the local mouse moved. Each ends its sampler in the three end states. Main thread.
    void SampleFrames();
    void SampleMouse();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    void PaintActive(QPainter& Painter);
    void PaintConnected(QPainter& Painter);
    bool PictureCoversPanel() const;
    void PaintStatus(QPainter& Painter, ViewerStatus Status);
    void ChooseLocalCursor(const TScreenInfoIcon& Info);
    void ApplyHostCursor();
    void RefitPanel();
    void ReleasePicture();
    // True when mouse input goes to the viewer: active, not view-only, fitted to a first frame.
    bool Forwarding() const;
    QPoint ToDesktop(QPointF PanelPosition) const;
    void NoteMouse(QPointF PanelPosition);
    // A button pressed or released: noted, and sent to the viewer in desktop pixels while
    // forwarding; an exception is logged under Where.
    using TSendButton = void (IWinViewer::*)(TMouseButton, TShiftState, int32_t, int32_t);
    void ForwardButton(const QMouseEvent& Event, TSendButton Send, QLatin1StringView Where);
    bool SamplerMustEnd() const;

    IWinViewer* const _Viewer;
    uint32_t _InterpolationMode = 5;
    // Geometry of the picture: main thread.
    double _FRotateFactor = 0;
    bool _FFlipHoriz = false;
    bool _FFlipVert = false;
    TPanelView FView;
    double _Scale = 0;

    std::atomic<ViewerStatus> _status{ViewerStatus::Connecting};
    std::atomic<bool> _Active{true};
    std::atomic<bool> _firstRender{true};
    std::atomic<int32_t> _HostDesktopWidth{0};
    std::atomic<int32_t> _HostDesktopHeight{0};
    mutable std::mutex FFrameLock;  // guards _IMGBuffer
    QImage _IMGBuffer;

    std::atomic<int32_t> _FPSFrameCounter{0};
    std::atomic<int32_t> _FPSFrame{0};
    std::atomic<bool> _MouseMoving{false};
    std::atomic<bool> _MouseMoved{false};
    std::atomic<int32_t> _MousePrevX{0};
    std::atomic<int32_t> _MousePrevY{0};
    std::atomic<int32_t> _LastMouseX{0};
    std::atomic<int32_t> _LastMouseY{0};
    TStopwatch _cTimeConnection;

    std::atomic<bool> _privacyModeActive{false};
    std::atomic<bool> _OnlyViewing{false};
    std::atomic<bool> _AlpahScreenCursor{false};
    GuardedValue<QString> _counterMsg;
    GuardedValue<QString> _AttemptMSG;
    GuardedValue<TScreenInfoIcon> _ScreeCursroInfo;
    GuardedValue<TZRTC2D2Canvas_Options> _Options;
    TonShowMessage _onShowMessage;

    // Pointer pictures and cursors: main thread.
    THostCursorImages FCursorImages;
    QImage _MousePointerIcon;

    std::atomic<bool> _logActive{false};
    std::atomic<bool> _debugOn{false};
    GuardedValue<QString> _LogPath;
    std::mutex FLogLock;  // guards the creation of _logControl
    std::unique_ptr<ZRTC::TTxtFileLog> _logControl;
    std::atomic<ZRTC::TTxtFileLog*> FLog{nullptr};

    QTimer FStatsSampler;
    QTimer FMouseSampler;
    std::atomic<bool> FRepaintQueued{false};
    std::atomic<bool> FCursorQueued{false};
    ThreadEventQueue FMainThread;  // made on the main thread with the panel
};

// The panel as the viewer places it; no fields of its own.
using TD2DPaintPanel = TFD2DPaintPanel;
