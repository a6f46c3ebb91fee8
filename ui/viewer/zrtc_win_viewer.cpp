#include "ui/viewer/zrtc_win_viewer.h"

#include "desktopcontrol/desktop_control_interface.h"
#include "foundation/exception_text.h"
#include "foundation/exe_version.h"
#include "foundation/keyboard_layout_name.h"
#include "platform/clock.h"
#include "transport/peer.h"
#include "ui/viewer/files_explorer_control.h"
#include "ui/viewer/frame_image.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/viewer_fit.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QString SizeText(int32_t Width, int32_t Height) {
    return QString::number(Width) + QLatin1Char('x') + QString::number(Height);
}

}  // namespace

TZRTCWinViewer::TZRTCWinViewer(QWidget* Parent, bool WithPanel, const QString& IniPath) : QScrollArea(Parent) {
    setFrameShape(QFrame::NoFrame);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    viewport()->setPalette(black);
    viewport()->setAutoFillBackground(true);
    FVersion = PF_GetVersionString(QCoreApplication::applicationFilePath());
    if (WithPanel) {
        // Not placed by a layout: CalculateAndRepaintPanel gives it its rectangle.
        _D2DPanel = new TFD2DPaintPanel(viewport(), this, IniPath);
        _D2DPanel->show();
    }
}

TZRTCWinViewer::~TZRTCWinViewer() {
    try {
        // The watchdog reads the viewer and its panel, and the recording frames the panel was given:
        // both end before either goes.
        FSession.Close();
        // The panel calls the viewer while it paints and takes the mouse: it goes while the
        // viewer is still whole.
        delete _D2DPanel;
        _D2DPanel = nullptr;
    } catch (...) {
        WriteLog(QStringLiteral("[Destroy] EX: ") + CurrentExceptionText(), true, false);
    }
}

// --- Identity and links ----------------------------------------------------------------------

QString TZRTCWinViewer::GetID() {
    try {
        return FSession.HostId();
    } catch (...) {
        WriteLog(QStringLiteral("[GetID] EX: ") + CurrentExceptionText(), true, false);
        return {};
    }
}

void TZRTCWinViewer::SetEvents(TWinViewerEvents Value) {
    if (_D2DPanel)
        _D2DPanel->SetOnShowMessage(Value.OnShowMessage);
    FEvents = std::move(Value);
}

// --- Status ------------------------------------------------------------------------------------

ViewerStatus TZRTCWinViewer::Status() { return _D2DPanel ? _D2DPanel->Status() : ViewerStatus::Unknow; }

void TZRTCWinViewer::Connect(const QString& IdRemote, ViewerStatus NewStatus) {
    FSession.SetHostId(IdRemote);
    if (!_D2DPanel)
        return;
    SetStatus(NewStatus);
    FSession.StartWatchdog();
}

void TZRTCWinViewer::Disconnect() {
    FSession.Disconnect();
}

void TZRTCWinViewer::SetDesktopLocked() { SetStatus(ViewerStatus::WinLocked); }
void TZRTCWinViewer::SetDesktopUnlocked() { SetStatus(ViewerStatus::Connected); }

void TZRTCWinViewer::SetActive(bool Value) {
    if (!_D2DPanel) {
        FSession.Active = Value;
        return;
    }
    FSession.SetActive(Value, Status() == ViewerStatus::Connected);
    _D2DPanel->SetActive(Value);
    if (Value)
        CalculateAndRepaintPanel();
}

void TZRTCWinViewer::SetisRDPGUI(bool Value) {
    FSession.RDPGUI = Value;
    const ViewerStatus target = Value ? ViewerStatus::Connected : ViewerStatus::RDPMinimized;
    if (Status() != target)
        SetStatus(target);
}

// --- Desktop size, frames and fitting ------------------------------------------------------------

int32_t TZRTCWinViewer::DesktopHostHeight() { return _D2DPanel ? _D2DPanel->DesktopHeight() : 0; }
int32_t TZRTCWinViewer::DesktopHostWidth() { return _D2DPanel ? _D2DPanel->DesktopWidth() : 0; }

QImage TZRTCWinViewer::getImage() { return _D2DPanel ? _D2DPanel->ImgBuffer() : QImage(); }

bool TZRTCWinViewer::SetDesktop(int32_t IMGWidth, int32_t IMGHeight) {
    if (!_D2DPanel)
        return false;
    if (QThread::currentThread() != thread()) {
        FMainThread.Post([this, IMGWidth, IMGHeight] { SetDesktop(IMGWidth, IMGHeight); });
        return true;
    }
    WriteLog(QStringLiteral("[SetDesktop] ") + SizeText(IMGWidth, IMGHeight), false, false);
    if (_D2DPanel->SetDesktop(IMGWidth, IMGHeight))
        CalculateAndRepaintPanel();
    return true;
}

void TZRTCWinViewer::SetFrame(const TFrameBuffer& Frame) { SetFrame(FrameImageFromBuffer(Frame)); }

void TZRTCWinViewer::SetFrame(QImage Frame) {
    if (!FSession.Active)
        return;
    FSession.FirstRender = false;
    bool firstFrame = false;
    ViewerStatus status = ViewerStatus::Unknow;
    if (_D2DPanel) {
        status = _D2DPanel->Status();
        firstFrame = AwaitsFirstFrame(status);
        if (firstFrame) {
            const QSize desktop = _D2DPanel->Desktop();
            const QString size = SizeText(desktop.width(), desktop.height());
            WriteLog(QStringLiteral("[SetFrame] : First frame recived ") + size, false, false);
        }
    }
    FSession.FrameReceived();
    if (!_D2DPanel || (status != ViewerStatus::Connected && !firstFrame))
        return;
    FSession.ConnectedToHost = true;
    _D2DPanel->SetActive(true);
    // On the main thread: frames that come before it gets there find the status unchanged, and
    // the first of them to arrive there connects.
    if (firstFrame)
        FMainThread.Post([this] {
            if (_D2DPanel && AwaitsFirstFrame(_D2DPanel->Status()))
                SetStatus(ViewerStatus::Connected);
        });
    if (!Frame.isNull())
        HandFrameToRecording(Frame);
    _D2DPanel->SetFrame(std::move(Frame));
}

bool TZRTCWinViewer::AwaitsFirstFrame(ViewerStatus Status) const {
    return Status != ViewerStatus::Connected && Status != ViewerStatus::RDPMinimized && !FSession.ChangingScreen;
}

void TZRTCWinViewer::HandFrameToRecording(const QImage& Frame) {
    if (FSession.AppendFrameToRecording(Frame))
        return;
    // One read of the size: this is the frame's thread, and the main thread may be changing it.
    const QSize desktop = _D2DPanel ? _D2DPanel->Desktop() : QSize();
    if (!AutoStartRecording() || desktop.width() <= 0 || desktop.height() <= 0)
        return;
    // The owner is asked on the main thread; the frames until then are not recorded.
    FMainThread.Post([this] { StartRecordingByItself(); });
}

void TZRTCWinViewer::StartRecordingByItself() {
    if (!AutoStartRecording())
        return;  // an earlier frame's start came first
    bool autoStart = true;
    if (const auto handler = Events().OnAutoStartRecording)
        handler(this, autoStart);
    SetAutoStartRecording(false);
    WriteLog(QStringLiteral("[SetFrame] autostart recording "), false, false);
    if (!IsRecording())
        StartRecording();
}

void TZRTCWinViewer::CalculateAndRepaintPanel() {
    if (QThread::currentThread() != thread()) {
        FMainThread.Post([this] { CalculateAndRepaintPanel(); });
        return;
    }
    try {
        FitPanelToViewer();
        if (_D2DPanel)
            _D2DPanel->UpdatePanel();
    } catch (...) {
        WriteLog(QStringLiteral("[CalculateAndRepaintPanel] EX ") + CurrentExceptionText(), true, false);
    }
}

void TZRTCWinViewer::FitPanelToViewer() {
    if (!_D2DPanel)
        return;
    const ViewerStatus status = Status();
    const QSize viewerSize = size();
    const QSize fit = SizeToFit(viewerSize, QSize(DesktopHostWidth(), DesktopHostHeight()), status, FSession.ChangingScreen);
    const QRect place = FitPanelRect(viewerSize, fit, status == ViewerStatus::Connected && FLock1To1MAX);
    if (place.isNull() || place == _D2DPanel->geometry())
        return;
    _D2DPanel->setGeometry(place);
}

void TZRTCWinViewer::resizeEvent(QResizeEvent* Event) {
    QScrollArea::resizeEvent(Event);
    CalculateAndRepaintPanel();
}

// --- Display options ---------------------------------------------------------------------------

void TZRTCWinViewer::SetCapsLockActive(bool Value) {
    FSession.UpdateReports([Value](TViewerHostReports& reports) {
        if (reports.CapsLockActive != Value)
            reports.CapsLockChanged = true;
        reports.CapsLockActive = Value;
    });
}

void TZRTCWinViewer::SetLock1To1MAX(bool Value) {
    FLock1To1MAX = Value;
    CalculateAndRepaintPanel();
}

bool TZRTCWinViewer::OnlyViewing() { return _D2DPanel && _D2DPanel->OnlyVieving(); }

void TZRTCWinViewer::SetOnlyViewing(bool Value) {
    if (_D2DPanel)
        _D2DPanel->SetOnlyVieving(Value);
}

void TZRTCWinViewer::SetAlpahScreenCursor(bool Value) {
    if (_D2DPanel)
        _D2DPanel->SetAlpahScreenCursor(Value);
}

void TZRTCWinViewer::SetCanvasOption(const TZRTC2D2Canvas_Options& Value) {
    if (_D2DPanel)
        _D2DPanel->SetOptions(Value);
}

void TZRTCWinViewer::SetDebugOn(bool Value) {
    FSession.SetDebugOn(Value);
    if (_D2DPanel)
        _D2DPanel->SetDebugOn(Value);
}

void TZRTCWinViewer::setCountDown(const QString& val) {
    if (!_D2DPanel)
        return;
    _D2DPanel->SetCounterMsg(val);
    CalculateAndRepaintPanel();
}

void TZRTCWinViewer::setAttemptMSG(int32_t number) {
    if (!_D2DPanel)
        return;
    static const char* const kAttempts[] = {"First attempt", "Second attempt", "Third attempt"};
    _D2DPanel->SetAttemptMSG(QString::fromLatin1(number >= 1 && number <= 3 ? kAttempts[number - 1]
                                                                               : "Attempt in progress"));
}

void TZRTCWinViewer::SetScreenResolutions(const TZRTCScreenResolutions& SCRSettings) {
    Report(&TViewerHostReports::ScreenSettings, SCRSettings);
    FMainThread.Post([this, SCRSettings] {
        if (const auto handler = Events().OnReceiveMonitorResolution)
            handler(this, SCRSettings);
    });
}

void TZRTCWinViewer::SetScreeCursroInfo(const QString& Name, bool Custom, bool Changed, bool IconChanged,
                                        QPoint Position, bool fIcon, uint32_t xHotspot, uint32_t yHotspot) {
    if (!_D2DPanel)
        return;
    TScreenInfoIcon info = _D2DPanel->ScreeCursroInfo();
    info.Name = Name;
    info.Custom = Custom;
    info.Changed = Changed;
    info.IconChanged = IconChanged;
    info.Position = Position;
    info.IconInfo = TIconInfo{.fIcon = fIcon, .xHotspot = xHotspot, .yHotspot = yHotspot};
    _D2DPanel->SetScreeCursroInfo(info);
}

TScreenInfoIcon TZRTCWinViewer::ScreeCursroInfo() { return _D2DPanel ? _D2DPanel->ScreeCursroInfo() : TScreenInfoIcon{}; }

void TZRTCWinViewer::SetScreeCursroInfo(const TScreenInfoIcon& Value) {
    if (_D2DPanel)
        _D2DPanel->SetScreeCursroInfo(Value);
}

void TZRTCWinViewer::PrivateModeEvent(bool Active) {
    FMainThread.Post([this, Active] {
        if (_D2DPanel)
            _D2DPanel->SetPrivacyMode(Active);
        FPrivateModeStatus = Active;
        if (const auto handler = Events().OnPrivateModeEvent)
            handler(this, Active);
        if (_D2DPanel)
            _D2DPanel->SafeInvalidate();
    });
}

// --- Remote files and paths --------------------------------------------------------------------

// The file-list control is the main thread's: what the host sends is handed there.

void TZRTCWinViewer::SetFileList(const QStringList& Value) {
    FMainThread.Post([this, Value] {
        try {
            if (!FFileExplorer || Value.isEmpty())
                return;
            QStringList entries = Value;
            const QString directory = entries.takeFirst();
            Report(&TViewerHostReports::FileList, entries);
            FFileExplorer->UpdateFileList(directory, entries);
        } catch (...) {
            WriteLog(QStringLiteral("[SetFileList] EX: ") + CurrentExceptionText(), true, false);
        }
    });
}

void TZRTCWinViewer::RemovedFiles(const QStringList& FilesDeleted) {
    FMainThread.Post([this, FilesDeleted] {
        if (FFileExplorer)
            FFileExplorer->RemoveFiles(FilesDeleted);
    });
}

void TZRTCWinViewer::RemovedFile(const QString& nf) {
    FMainThread.Post([this, nf] {
        if (FFileExplorer)
            FFileExplorer->RemoveFile(nf);
    });
}

void TZRTCWinViewer::AddDirectoryToFileBrowser(const QString& nDir) {
    FMainThread.Post([this, nDir] {
        if (FFileExplorer)
            FFileExplorer->AddDirToFileBrowser(nDir);
    });
}

void TZRTCWinViewer::SendPathToForm(const QString& path) {
    if (OnlyViewing() || !IsPeerConnected())
        return;
    FMainThread.Post([this, path] {
        if (const auto handler = Events().OnMouseTrap)
            handler(path);
    });
}

// --- Measured values ---------------------------------------------------------------------------

int32_t TZRTCWinViewer::FPS() { return _D2DPanel ? _D2DPanel->FPS() : 0; }
int64_t TZRTCWinViewer::ConnectionTime() { return _D2DPanel ? _D2DPanel->ConnectionTime() : 0; }
bool TZRTCWinViewer::MouseMoving() { return _D2DPanel && _D2DPanel->MouseMoving(); }
QPoint TZRTCWinViewer::GetMouseCoord() { return _D2DPanel ? _D2DPanel->LastMousePosition() : QPoint(); }

// --- Log ---------------------------------------------------------------------------------------

void TZRTCWinViewer::SetLogPath(const QString& Value) {
    FSession.SetLogPath(Value);
    if (_D2DPanel)
        _D2DPanel->SetLogPath(Value);
}

void TZRTCWinViewer::SetLogActive(bool Value) {
    if (FSession.SetLogActive(Value) && _D2DPanel) {
        _D2DPanel->SetLogPath(FSession.LogPath());
        _D2DPanel->SetLogActive(true);
    }
}
