#include "ui/viewer/paint_panel.h"

#include "foundation/cursor_table.h"
#include "foundation/exception_text.h"
#include "foundation/server_endpoints.h"
#include "ui/viewer/canvas_colors.h"
#include "ui/viewer/privacy_indicator.h"
#include "ui/viewer/rendering_options.h"
#include "ui/viewer/status_screens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace {

constexpr int kStatsPeriodMs = 1000;
constexpr int kMousePeriodMs = 200;
constexpr int kStatusTextPixels = 30;

QString SizeText(int32_t Width, int32_t Height) {
    return QString::number(Width) + QLatin1Char('x') + QString::number(Height);
}

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton Button) {
    switch (Button) {
    case Qt::LeftButton: return TMouseButton::Left;
    case Qt::RightButton: return TMouseButton::Right;
    case Qt::MiddleButton: return TMouseButton::Middle;
    default: return std::nullopt;
    }
}

TShiftState ShiftStateOf(const QInputEvent& Event, Qt::MouseButtons Buttons) {
    const Qt::KeyboardModifiers keys = Event.modifiers();
    return TShiftState{.Shift = keys.testFlag(Qt::ShiftModifier),
                       .Alt = keys.testFlag(Qt::AltModifier),
                       .Ctrl = keys.testFlag(Qt::ControlModifier),
                       .Left = Buttons.testFlag(Qt::LeftButton),
                       .Right = Buttons.testFlag(Qt::RightButton),
                       .Middle = Buttons.testFlag(Qt::MiddleButton),
                       .Double = Event.type() == QEvent::MouseButtonDblClick};
}

}  // namespace

TFD2DPaintPanel::TFD2DPaintPanel(QWidget* Parent, IWinViewer* Viewer, const QString& IniPath)
    : QWidget(Parent), _Viewer(Viewer) {
    _InterpolationMode = ReadInterpolationMode(IniPath.isEmpty() ? ServerEndpoints::configFilePath() : IniPath);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every paint fills the whole panel itself
    setMouseTracking(true);
    FStatsSampler.setInterval(kStatsPeriodMs);
    FMouseSampler.setInterval(kMousePeriodMs);
    connect(&FStatsSampler, &QTimer::timeout, this, [this] { SampleFrames(); });
    connect(&FMouseSampler, &QTimer::timeout, this, [this] { SampleMouse(); });
    StartSamplers();
}

TFD2DPaintPanel::~TFD2DPaintPanel() {
    StopSamplers();
    ReleasePicture();
}

// --- Frames and the desktop --------------------------------------------------------------------

void TFD2DPaintPanel::SetFrame(QImage Frame) {
    if (FShared.TakeFrame(std::move(Frame)))
        SafeInvalidate();
}

bool TFD2DPaintPanel::SetDesktop(int32_t HostDesktopWidth, int32_t HostDesktopHeight) {
    QSize old;
    if (!FShared.ChangeDesktop(QSize(HostDesktopWidth, HostDesktopHeight), old))
        return false;
    WriteLog(QStringLiteral("[TFD2DPaintPanel.SetDesktop] from  ") + SizeText(old.width(), old.height()) +
                 QStringLiteral(" to ") + SizeText(HostDesktopWidth, HostDesktopHeight),
             false);
    return true;
}

void TFD2DPaintPanel::ReleasePicture() {
    FShared.Set(&TPanelFacts::Frame, QImage());
}

void TFD2DPaintPanel::SetStatus(ViewerStatus Value) {
    FShared.Set(&TPanelFacts::Status, Value);
    if (Value == ViewerStatus::Connected)
        FMainThread.Post([this] { StartSamplers(); });
}

void TFD2DPaintPanel::SetScreeCursroInfo(const TScreenInfoIcon& Value) {
    FShared.Set(&TPanelFacts::Cursor, Value);
    // One queued application at a time: it applies the latest pointer told.
    if (!FShared.QueueCursor())
        return;
    FMainThread.Post([this] {
        FShared.With([](TPanelFacts& Facts) { Facts.CursorQueued = false; });
        ApplyHostCursor();
    });
}

void TFD2DPaintPanel::ApplyHostCursor() {
    // Before a picture shows, the state's own cursor stays (the status screens set it).
    const TPanelFacts facts = FShared.Facts();
    if (facts.Status != ViewerStatus::Connected || facts.Frame.isNull())
        return;
    ChooseLocalCursor(facts);
    update();
}

void TFD2DPaintPanel::SetOptions(const TZRTC2D2Canvas_Options& Value) {
    FShared.With([&Value](TPanelFacts& Facts) { Facts.Options.Assign(Value); });
}

void TFD2DPaintPanel::SetRotation(double Degrees, bool FlipHoriz, bool FlipVert) {
    _FRotateFactor = Degrees;
    _FFlipHoriz = FlipHoriz;
    _FFlipVert = FlipVert;
    RefitPanel();
    update();
}

// --- Fitting and repainting --------------------------------------------------------------------

void TFD2DPaintPanel::RefitPanel() {
    try {
        const auto [desktop, status] =
            FShared.Read([](const TPanelFacts& Facts) { return std::pair(Facts.Desktop, Facts.Status); });
        FView = ::RefitPanel({.Panel = size(),
                              .Desktop = desktop,
                              .Connected = status == ViewerStatus::Connected,
                              .RotateDegrees = _FRotateFactor,
                              .FlipHoriz = _FFlipHoriz,
                              .FlipVert = _FFlipVert});
    } catch (...) {
        WriteLog(QStringLiteral("[ComputeTransform] EX ") + CurrentExceptionText(), true);
    }
}

void TFD2DPaintPanel::UpdatePanel() {
    try {
        if (!Active())
            return;
        RefitPanel();
        update();
    } catch (...) {
        WriteLog(QStringLiteral("[UpdatePanel] EX ") + CurrentExceptionText(), true);
    }
}

void TFD2DPaintPanel::SafeInvalidate() {
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    // One queued repaint at a time: frames that arrive before it runs are painted by it.
    if (!FShared.QueueRepaint())
        return;
    FMainThread.Post([this] {
        FShared.With([](TPanelFacts& Facts) { Facts.RepaintQueued = false; });
        update();
    });
}

void TFD2DPaintPanel::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (Active())
        RefitPanel();
}

// --- Painting ----------------------------------------------------------------------------------

void TFD2DPaintPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // One snapshot per paint: the picture, its size and the texts of the same moment.
    const TPanelFacts facts = FShared.Facts();
    if (!facts.Active) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    try {
        PaintActive(painter, facts);
    } catch (...) {
        WriteLog(QStringLiteral("[Paint] EX2 ") + CurrentExceptionText(), true);
    }
}

void TFD2DPaintPanel::PaintActive(QPainter& Painter, const TPanelFacts& Facts) {
    const ViewerStatus status = Facts.Status;
    // A picture that covers the whole panel hides the background: filling it first would only
    // cost a pass over every pixel of each frame.
    if (!(status == ViewerStatus::Connected && PictureCoversPanel(Facts)))
        Painter.fillRect(rect(), QColorOfTColor(Facts.Options.BackGroundColor));
    if (status == ViewerStatus::Connected)
        PaintConnected(Painter, Facts);
    else if (StatusScreen(status))
        PaintStatus(Painter, Facts);
}

bool TFD2DPaintPanel::PictureCoversPanel(const TPanelFacts& Facts) const {
    if (_firstRender || FView.Transform.isRotating() || Facts.Frame.isNull())
        return false;
    const QRectF desktop(QPointF(0, 0), QSizeF(Facts.Desktop));
    return FView.Transform.mapRect(desktop).contains(QRectF(rect()));
}

void TFD2DPaintPanel::PaintConnected(QPainter& Painter, const TPanelFacts& Facts) {
    const int32_t width = Facts.Desktop.width(), height = Facts.Desktop.height();
    const QImage& frame = Facts.Frame;
    if (frame.isNull() || width <= 0 || height <= 0) {
        WriteLog(QStringLiteral("[Paint] _IMGBuffer NULL ") + SizeText(width, height), true);
        return;
    }
    _Scale = double(this->width()) / width;
    const TScreenInfoIcon& cursor = Facts.Cursor;
    ChooseLocalCursor(Facts);
    if (!Facts.MouseMoving) {
        try {
            _MousePointerIcon = FCursorImages.Picture(cursor);
        } catch (...) {
            WriteLog(QStringLiteral("[RenderCursor_WIC] EX: ") + CurrentExceptionText(), true);
        }
    }
    if (_firstRender) {
        _cTimeConnection.Start();
        RefitPanel();
        _firstRender = false;
    } else if (!_cTimeConnection.IsRunning()) {
        _cTimeConnection.Start();
    }
    Painter.setTransform(FView.Transform);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, _InterpolationMode != 0);
    // The frame fills the desktop's rectangle: a frame of another size (the host changed its
    // resolution before the viewer took the new size) is scaled, never read past its end.
    Painter.drawImage(QRectF(0, 0, width, height), frame);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (Facts.PrivacyMode)
        DrawPrivacyIcon(Painter, 10, 10, 30, 20, 2, width);
    if (!Facts.MouseMoving && !_MousePointerIcon.isNull()) {
        const QPoint corner = cursor.Position - QPoint(int(cursor.IconInfo.xHotspot), int(cursor.IconInfo.yHotspot));
        Painter.drawImage(QRect(corner, _MousePointerIcon.size()), _MousePointerIcon);
    }
}

void TFD2DPaintPanel::PaintStatus(QPainter& Painter, const TPanelFacts& Facts) {
    const TStatusScreen screen = *StatusScreen(Facts.Status);
    // A first frame may connect the panel while this paint runs: its picture, stored after the
    // status turned Connected, is kept.
    FShared.With([](TPanelFacts& Now) {
        if (Now.Status != ViewerStatus::Connected)
            Now.Frame = QImage();
    });
    _MousePointerIcon = QImage();
    if (screen.Cursor == TStatusCursor::Default)
        setCursor(Qt::ArrowCursor);
    else if (screen.Cursor == TStatusCursor::Hourglass)
        setCursor(Qt::WaitCursor);
    if (screen.StopsConnectedTime)
        _cTimeConnection.Stop();

    QString text = QString::fromUtf8(screen.Text);
    QString attempt = Facts.AttemptMsg;
    if (_onShowMessage) {
        _onShowMessage(text);
        if (!attempt.isEmpty())
            _onShowMessage(attempt);
    }
    RefitPanel();  // the identity, since not connected
    Painter.setTransform(FView.Transform);

    const TZRTC2D2Canvas_Options& options = Facts.Options;
    QFont font(options.TextFontFamily);
    // The size was always given in device-independent pixels (96 to the inch).
    font.setPixelSize(kStatusTextPixels);
    Painter.setFont(font);
    Painter.setPen(QColorOfTColor(options.TextColor));
    Painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text);

    const QRect lowerHalf(0, height() / 2, width(), height() - height() / 2);
    if (screen.Lower == TStatusLowerLine::Countdown) {
        const QString& counter = Facts.CounterMsg;
        bool number = false;
        if (counter.toInt(&number) > 0 && number)
            Painter.drawText(lowerHalf, Qt::AlignCenter | Qt::TextWordWrap, counter);
    } else if (screen.Lower == TStatusLowerLine::Attempt && !attempt.isEmpty()) {
        Painter.drawText(lowerHalf, Qt::AlignCenter | Qt::TextWordWrap, attempt + QStringLiteral("..."));
    }
}

void TFD2DPaintPanel::ChooseLocalCursor(const TPanelFacts& Facts) {
    const TScreenInfoIcon& Info = Facts.Cursor;
    const bool hostIsPc = _Viewer && _Viewer->GetHostPC()._device == QStringLiteral("PC");
    if (!Facts.MouseMoving && hostIsPc) {
        setCursor(Facts.OnlyViewing ? Qt::ForbiddenCursor : Qt::BlankCursor);
        return;
    }
    if (Info.Custom) {
        try {
            if (const std::optional<QCursor> custom = FCursorImages.CustomCursor(Info)) {
                setCursor(*custom);
                return;
            }
        } catch (...) {
            WriteLog(QStringLiteral("[Paint] OLD custom cursor EX: ") + CurrentExceptionText(), true);
        }
    }
    setCursor(CursorShapeOfKind(CursorNameToOCR(Info.Name)));
}

// --- Mouse -------------------------------------------------------------------------------------

bool TFD2DPaintPanel::Forwarding() const {
    // Before the first frame is fitted the zoom is not known (0 at creation): input then would
    // divide by it.
    if (!_Viewer || _firstRender || FView.Zoom <= 0)
        return false;
    return FShared.Read([](const TPanelFacts& Facts) { return Facts.Active && !Facts.OnlyViewing; });
}

QPoint TFD2DPaintPanel::ToDesktop(QPointF PanelPosition) const {
    return {int(std::floor(PanelPosition.x()) / FView.Zoom), int(std::floor(PanelPosition.y()) / FView.Zoom)};
}

void TFD2DPaintPanel::NoteMouse(QPointF PanelPosition) {
    const QPoint at(int(std::floor(PanelPosition.x())), int(std::floor(PanelPosition.y())));
    FShared.With([at](TPanelFacts& Facts) { Facts.LastMouse = at; });
}

void TFD2DPaintPanel::NoteMouseMoved() {
    FShared.With([](TPanelFacts& Facts) { Facts.MouseMoved = true; });
}

void TFD2DPaintPanel::mousePressEvent(QMouseEvent* Event) {
    QWidget::mousePressEvent(Event);
    ForwardButton(*Event, &IWinViewer::SendMouseDown, QLatin1StringView("MouseDown"));
}

void TFD2DPaintPanel::mouseReleaseEvent(QMouseEvent* Event) {
    QWidget::mouseReleaseEvent(Event);
    ForwardButton(*Event, &IWinViewer::SendMouseUp, QLatin1StringView("MouseUp"));
}

void TFD2DPaintPanel::ForwardButton(const QMouseEvent& Event, TSendButton Send, QLatin1StringView Where) {
    NoteMouse(Event.position());
    const std::optional<TMouseButton> button = MouseButtonOf(Event.button());
    if (!button || !Forwarding())
        return;
    try {
        NoteMouseMoved();
        const QPoint at = ToDesktop(Event.position());
        (_Viewer->*Send)(*button, ShiftStateOf(Event, Event.buttons()), at.x(), at.y());
    } catch (...) {
        WriteLog(QStringLiteral("[%1] EX ").arg(Where) + CurrentExceptionText(), true);
    }
}

void TFD2DPaintPanel::mouseMoveEvent(QMouseEvent* Event) {
    QWidget::mouseMoveEvent(Event);
    NoteMouse(Event->position());
    if (!Forwarding())
        return;
    try {
        const bool moved = FShared.With([](TPanelFacts& Facts) {
            Facts.MouseMoved = true;
            return std::exchange(Facts.MousePrev, Facts.LastMouse) != Facts.LastMouse;
        });
        if (!moved)
            return;
        const QPoint at = ToDesktop(Event->position());
        _Viewer->SendMouseMove(at.x(), at.y());
    } catch (...) {
        WriteLog(QStringLiteral("[MouseDown] EX ") + CurrentExceptionText(), true);
    }
}

void TFD2DPaintPanel::wheelEvent(QWheelEvent* Event) {
    QWidget::wheelEvent(Event);
    NoteMouse(Event->position());
    if (!Forwarding())
        return;
    try {
        NoteMouseMoved();
        const QPoint at = ToDesktop(Event->position());
        _Viewer->SendMouseWheel(at.x(), at.y(), Event->angleDelta().y());
    } catch (...) {
        WriteLog(QStringLiteral("[DoMouseWheel] EX ") + CurrentExceptionText(), true);
    }
}

// --- Samplers ----------------------------------------------------------------------------------

// Timers of the main thread stand in for the two sampling threads: they touch the same counters
// and flags, without a thread of their own to stop.
void TFD2DPaintPanel::StartSamplers() {
    if (!FStatsSampler.isActive()) {
        WriteLog(QStringLiteral("[TTHCalculateStats] Start "), false);
        FStatsSampler.start();
    }
    if (!FMouseSampler.isActive()) {
        WriteLog(QStringLiteral("[TTHControlMouseMoving] START "), false);
        FMouseSampler.start();
    }
}

void TFD2DPaintPanel::StopSamplers() {
    if (FStatsSampler.isActive()) {
        FStatsSampler.stop();
        WriteLog(QStringLiteral("[TTHCalculateStats] END "), false);
    }
    if (FMouseSampler.isActive()) {
        FMouseSampler.stop();
        WriteLog(QStringLiteral("[TTHControlMouseMoving] END "), false);
    }
}

bool TFD2DPaintPanel::SamplersRunning() const { return FStatsSampler.isActive() || FMouseSampler.isActive(); }

bool TFD2DPaintPanel::SamplerMustEnd() const {
    const ViewerStatus status = Status();
    return status == ViewerStatus::Disconnected || status == ViewerStatus::DisconnectedByHost ||
           status == ViewerStatus::AutoConnectionFailed;
}

void TFD2DPaintPanel::SampleFrames() {
    if (SamplerMustEnd()) {
        FStatsSampler.stop();
        WriteLog(QStringLiteral("[TTHCalculateStats] END "), false);
        return;
    }
    FShared.With([](TPanelFacts& Facts) { Facts.FPS = std::exchange(Facts.FramesCounted, 0); });
}

void TFD2DPaintPanel::SampleMouse() {
    if (SamplerMustEnd()) {
        FMouseSampler.stop();
        WriteLog(QStringLiteral("[TTHControlMouseMoving] END "), false);
        return;
    }
    FShared.With([](TPanelFacts& Facts) {
        const bool watched = Facts.Active && Facts.Status == ViewerStatus::Connected;
        Facts.MouseMoving = std::exchange(Facts.MouseMoved, false) && watched;
    });
}
