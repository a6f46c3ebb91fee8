#include "apps/desktopviewer/viewer_menus.h"

#include "ui/viewer/zrtc_win_viewer.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace {

QMenu* Menu(QMenuBar& bar, const char* name, const QString& title) {
    QMenu* menu = bar.addMenu(title);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Title"));  // its entry in the bar
    return menu;
}

QAction* Item(QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

}  // namespace

ViewerMenus::ViewerMenus(QMenuBar& bar, std::shared_ptr<TZRTCWinViewer> viewer)
    : QObject(&bar), FViewer(std::move(viewer)), FBar(&bar) {
    FMonitors = Menu(bar, "MenuMonitors", tr("Monitors"));
    FResolutions = Menu(bar, "MenuResolutions", tr("Resolution"));
    AddQualityMenu(bar);
    AddKeysMenu(bar);
    AddClipboardMenu(bar);
    AddViewMenu(bar);
    AddRecordingMenu(bar);
}

void ViewerMenus::SetMonitors(int count, int active) {
    FMonitors->clear();
    auto* group = new QActionGroup(FMonitors);
    for (int monitor = 0; monitor < count; ++monitor) {
        QAction* action = Item(FMonitors, "MenuMonitor", tr("Monitor %1").arg(monitor + 1),
                               [this, monitor] { FViewer->RequestChangetActiveMonitor(monitor); });
        action->setCheckable(true);
        action->setChecked(monitor == active);
        group->addAction(action);
    }
}

void ViewerMenus::SetResolutions(const std::vector<TZRTCScreenResolution>& resolutions) {
    FResolutions->clear();
    for (const TZRTCScreenResolution& resolution : resolutions)
        Item(FResolutions, "MenuResolution", resolution.Name, [this, resolution] { FViewer->ChangeScreenResolution(resolution); });
}

void ViewerMenus::AddToViewMenu(QAction* action) {
    FView->addSeparator();
    FView->addAction(action);
}

void ViewerMenus::AddQualityMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuQuality", tr("Quality"));
    auto* group = new QActionGroup(menu);
    const std::pair<TZRTCVideoQualty, QString> levels[] = {
        {VQ_Poor, tr("Poor")}, {VQ_Lower, tr("Lower")}, {VQ_Medium, tr("Medium")}, {VQ_Highest, tr("Highest")}};
    for (const auto& [level, text] : levels) {
        QAction* action = Item(menu, "MenuQualityLevel", text, [this, level] {
            FViewer->SetVideoQuality(level);
            FViewer->SendChangeVideoQuality(level);
        });
        action->setCheckable(true);
        action->setChecked(FViewer->VideoQuality() == level);
        group->addAction(action);
    }
}

void ViewerMenus::AddKeysMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuKeys", tr("Keys"));
    Item(menu, "MenuCtrlAltDel", tr("Ctrl+Alt+Del"), [this] { FViewer->SendCtrlAltCanc(); });
    Item(menu, "MenuWinTab", tr("Win+Tab"), [this] { FViewer->SendWinTab(); });
    Item(menu, "MenuShowDesktop", tr("Show desktop"), [this] { FViewer->SendViewDesktop(); });
    Item(menu, "MenuLockDesktop", tr("Lock"), [this] { FViewer->SendLockDesktop(); });
    Item(menu, "MenuReleaseKeys", tr("Release special keys"), [this] { FViewer->SendReleaseAllSpecialKey(); });
    FPrivacy = Item(menu, "MenuPrivacy", tr("Privacy screen"), [] {});
    FPrivacy->setCheckable(true);
    connect(FPrivacy, &QAction::triggered, this, [this](bool on) {
        // The tick stays as the host last reported it: the host may refuse.
        FPrivacy->setChecked(FViewer->PrivateModeStatus());
        FPrivacyAsked = on;
        FViewer->SetPrivacyMode(on, tr("This computer is being serviced"), tr("Privacy"));
    });
}

void ViewerMenus::SetPrivacy(bool on) {
    FPrivacy->setChecked(on);
    const std::optional<bool> asked = std::exchange(FPrivacyAsked, std::nullopt);
    if (asked && *asked && !on)
        Notice(tr("The host refused the privacy screen"));
}

void ViewerMenus::Notice(const QString& text) {
    if (FNotice)
        FNotice(text);
}

void ViewerMenus::AddClipboardMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuClipboard", tr("Clipboard"));
    // The host keeps what it is sent until it is asked to place it.
    Item(menu, "MenuSendClipboard", tr("Send the clipboard"), [this] {
        FViewer->SendClipBoard();
        FViewer->SendReadClipbrdSignal();
    });
    Item(menu, "MenuGetClipboard", tr("Get the host's clipboard"), [this] { FViewer->GetClipBoard(); });
}

void ViewerMenus::SetChatOpener(std::function<void()> open) {
    QMenu* menu = Menu(*FBar, "MenuChat", tr("Chat"));
    Item(menu, "MenuOpenChat", tr("Open the chat"), std::move(open));
}

void ViewerMenus::AddViewMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuView", tr("View"));
    FView = menu;
    auto* group = new QActionGroup(menu);
    QAction* fit = Item(menu, "MenuFitToWindow", tr("Fit to the window"), [this] {
        FViewer->SetLock1To1MAX(false);
        FViewer->CalculateAndRepaintPanel();
    });
    QAction* actual = Item(menu, "MenuOneToOne", tr("1:1"), [this] {
        FViewer->SetLock1To1MAX(true);
        FViewer->CalculateAndRepaintPanel();
    });
    for (QAction* action : {fit, actual}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    (FViewer->Lock1To1MAX() ? actual : fit)->setChecked(true);
}

void ViewerMenus::AddRecordingMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuRecording", tr("Recording"));
    Item(menu, "MenuStartRecording", tr("Start recording"), [this] { StartRecording(); });
    Item(menu, "MenuStopRecording", tr("Stop recording"), [this] { StopRecording(); });
}

void ViewerMenus::StartRecording() {
    if (FViewer->StartRecording())
        Notice(tr("Recording into %1").arg(FViewer->RecordingPath()));
    else
        Notice(tr("The recording cannot start: %1").arg(FViewer->RecordingProblem()));
}

void ViewerMenus::StopRecording() {
    const QString folder = FViewer->StopRecording();
    if (!folder.isEmpty())
        Notice(tr("The recording is saved in %1").arg(folder));
}
