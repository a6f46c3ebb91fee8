#pragma once
// The drawing panel of a viewer: paints the host's frames scaled to itself, the host's pointer,
// the privacy indicator, or the text of the viewer's state; forwards the local mouse to its
// viewer in host-desktop pixels; counts frames per second and watches whether the local mouse
// moves.
//
// Threads: SetFrame, the status, the texts, the cursor record and the flags may be written from
// any thread (frames come from the real-time library's thread, states from the watchdog), and the
// picture, its size and the counters read from any: they live in a record of their own
// (panel_shared.h), so the widget holds no lock, and a paint works from one snapshot of it.
// Painting, the mouse, the geometry and the samplers belong to the main thread, and work for it is
// queued there. The frame is an image of its own (frame_image.h), so a paint never reads memory
// the producer may reallocate.

#include "desktopcontrol/viewer_status.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/canvas_options.h"
#include "foundation/screen_info_icon.h"
#include "transport/thread_event_queue.h"
#include "ui/viewer/host_cursor_images.h"
#include "ui/viewer/panel_shared.h"
#include "ui/viewer/panel_transform.h"
#include "ui/viewer/stopwatch.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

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
    QImage ImgBuffer() const { return FShared.Get(&TPanelFacts::Frame); }
    // The host desktop's size, both sides of the same change. Any thread.
    QSize Desktop() const { return FShared.Get(&TPanelFacts::Desktop); }
    int32_t DesktopWidth() const { return Desktop().width(); }
    int32_t DesktopHeight() const { return Desktop().height(); }
    int32_t FPS() const { return FShared.Get(&TPanelFacts::FPS); }
    int64_t ConnectionTime() const { return _cTimeConnection.ElapsedMilliseconds() / 1000; }
    bool MouseMoving() const { return FShared.Get(&TPanelFacts::MouseMoving); }
    int32_t GetMousePrevX() const { return FShared.Get(&TPanelFacts::MousePrev).x(); }
    int32_t GetMousePrevY() const { return FShared.Get(&TPanelFacts::MousePrev).y(); }
    // The last mouse position over the panel, in panel pixels.
    QPoint LastMousePosition() const { return FShared.Get(&TPanelFacts::LastMouse); }
    uint32_t InterpolationMode() const { return _InterpolationMode; }
    // Zoom, pan and transform of the last fit. Main thread.
    const TPanelView& View() const { return FView; }

    // Any thread.
    bool Active() const { return FShared.Get(&TPanelFacts::Active); }
    void SetActive(bool Value) { FShared.Set(&TPanelFacts::Active, Value); }
    ViewerStatus Status() const { return FShared.Get(&TPanelFacts::Status); }
    // Connected also starts the samplers. Any thread.
    void SetStatus(ViewerStatus Value);

    // Any thread; they take effect at the next paint.
    void SetPrivacyMode(bool Value) { FShared.Set(&TPanelFacts::PrivacyMode, Value); }
    void SetCounterMsg(const QString& Value) { FShared.Set(&TPanelFacts::CounterMsg, Value); }
    QString CounterMsg() const { return FShared.Get(&TPanelFacts::CounterMsg); }
    void SetAttemptMSG(const QString& Value) { FShared.Set(&TPanelFacts::AttemptMsg, Value); }
    QString AttemptMSG() const { return FShared.Get(&TPanelFacts::AttemptMsg); }
    void SetOnlyVieving(bool Value) { FShared.Set(&TPanelFacts::OnlyViewing, Value); }
    bool OnlyVieving() const { return FShared.Get(&TPanelFacts::OnlyViewing); }
    void SetAlpahScreenCursor(bool Value) { FShared.Set(&TPanelFacts::AlphaScreenCursor, Value); }
    bool AlpahScreenCursor() const { return FShared.Get(&TPanelFacts::AlphaScreenCursor); }
    // The host's pointer: the local cursor takes its shape on the main thread as soon as it is
    // told, and the pointer's picture is repainted; a still screen brings no frame to wait for.
    void SetScreeCursroInfo(const TScreenInfoIcon& Value);
    TScreenInfoIcon ScreeCursroInfo() const { return FShared.Get(&TPanelFacts::Cursor); }
    void SetOptions(const TZRTC2D2Canvas_Options& Value);
    TZRTC2D2Canvas_Options Options() const { return FShared.Get(&TPanelFacts::Options); }
    // Main thread: the handler is called while painting.
    void SetOnShowMessage(TonShowMessage Handler) { _onShowMessage = std::move(Handler); }

    // The panel's own log, "ZRTC_D2D" in LogPath. Any thread.
    void SetLogPath(const QString& Value) { FShared.SetLogPath(Value); }
    void SetLogActive(bool Value) { FShared.SetLogActive(Value); }
    bool LogActive() const { return FShared.LogActive(); }
    void SetDebugOn(bool Value) { FShared.SetDebugOn(Value); }
    void WriteLog(const QString& Text, bool Error) { FShared.WriteLog(Text, Error); }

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
    void PaintActive(QPainter& Painter, const TPanelFacts& Facts);
    void PaintConnected(QPainter& Painter, const TPanelFacts& Facts);
    bool PictureCoversPanel(const TPanelFacts& Facts) const;
    void PaintStatus(QPainter& Painter, const TPanelFacts& Facts);
    void ChooseLocalCursor(const TPanelFacts& Facts);
    void ApplyHostCursor();
    void RefitPanel();
    void ReleasePicture();
    // True when mouse input goes to the viewer: active, not view-only, fitted to a first frame.
    bool Forwarding() const;
    QPoint ToDesktop(QPointF PanelPosition) const;
    void NoteMouse(QPointF PanelPosition);
    void NoteMouseMoved();
    // A button pressed or released: noted, and sent to the viewer in desktop pixels while
    // forwarding; an exception is logged under Where.
    using TSendButton = void (IWinViewer::*)(TMouseButton, TShiftState, int32_t, int32_t);
    void ForwardButton(const QMouseEvent& Event, TSendButton Send, QLatin1StringView Where);
    bool SamplerMustEnd() const;

    IWinViewer* const _Viewer;
    uint32_t _InterpolationMode = 5;
    // Main thread: the geometry of the picture, the first paint's fit, the connected time, the
    // pointer pictures and cursors, the samplers.
    double _FRotateFactor = 0;
    bool _FFlipHoriz = false;
    bool _FFlipVert = false;
    TPanelView FView;
    double _Scale = 0;
    bool _firstRender = true;
    TStopwatch _cTimeConnection;
    TonShowMessage _onShowMessage;
    THostCursorImages FCursorImages;
    QImage _MousePointerIcon;
    QTimer FStatsSampler;
    QTimer FMouseSampler;

    // Everything other threads write or read, behind one lock of its own.
    TPanelShared FShared;
    ThreadEventQueue FMainThread;  // made on the main thread with the panel
};

// The panel as the viewer places it; no fields of its own.
using TD2DPaintPanel = TFD2DPaintPanel;
