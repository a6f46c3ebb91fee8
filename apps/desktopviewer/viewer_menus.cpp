#include "apps/desktopviewer/viewer_menus.h"

#include "foundation/language_lookup.h"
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
    FMonitors = Menu(bar, "MenuMonitors", LF_TradStr(QStringLiteral("Monitors")));
    FResolutions = Menu(bar, "MenuResolutions", LF_TradStr(QStringLiteral("Resolution")));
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
        QAction* action = Item(FMonitors, "MenuMonitor", LF_TradStrArgs(QStringLiteral("Monitor @1"), {QString::number(monitor + 1)}),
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
    QMenu* menu = Menu(bar, "MenuQuality", LF_TradStr(QStringLiteral("Quality")));
    auto* group = new QActionGroup(menu);
    const std::pair<TZRTCVideoQualty, QString> levels[] = {
        {VQ_Poor, LF_TradStr(QStringLiteral("Poor"))},
        {VQ_Lower, LF_TradStr(QStringLiteral("Lower"))},
        {VQ_Medium, LF_TradStr(QStringLiteral("Medium"))},
        {VQ_Highest, LF_TradStr(QStringLiteral("Highest"))}};
    for (const auto& [level, text] : levels) {
        QAction* action = Item(menu, "MenuQualityLevel", text, [this, level = level] {
            FViewer->SetVideoQuality(level);
            FViewer->SendChangeVideoQuality(level);
        });
        action->setCheckable(true);
        action->setChecked(FViewer->VideoQuality() == level);
        group->addAction(action);
    }
}

void ViewerMenus::AddKeysMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuKeys", LF_TradStr(QStringLiteral("Keys")));
    Item(menu, "MenuCtrlAltDel", LF_TradStr(QStringLiteral("Ctrl+Alt+Del")), [this] { FViewer->SendCtrlAltCanc(); });
    Item(menu, "MenuWinTab", LF_TradStr(QStringLiteral("Win+Tab")), [this] { FViewer->SendWinTab(); });
    Item(menu, "MenuShowDesktop", LF_TradStr(QStringLiteral("Show desktop")), [this] { FViewer->SendViewDesktop(); });
    Item(menu, "MenuLockDesktop", LF_TradStr(QStringLiteral("Lock")), [this] { FViewer->SendLockDesktop(); });
    Item(menu, "MenuReleaseKeys", LF_TradStr(QStringLiteral("Release special keys")), [this] { FViewer->SendReleaseAllSpecialKey(); });
    FPrivacy = Item(menu, "MenuPrivacy", LF_TradStr(QStringLiteral("Privacy screen")), [] {});
    FPrivacy->setCheckable(true);
    connect(FPrivacy, &QAction::triggered, this, [this](bool on) {
        // The tick stays as the host last reported it: the host may refuse.
        FPrivacy->setChecked(FViewer->PrivateModeStatus());
        FPrivacyAsked = on;
        FViewer->SetPrivacyMode(on, LF_TradStr(QStringLiteral("This computer is being serviced")), LF_TradStr(QStringLiteral("Privacy")));
    });
}

void ViewerMenus::SetPrivacy(bool on) {
    FPrivacy->setChecked(on);
    const std::optional<bool> asked = std::exchange(FPrivacyAsked, std::nullopt);
    if (asked && *asked && !on)
        Notice(LF_TradStr(QStringLiteral("The host refused the privacy screen")));
}

void ViewerMenus::Notice(const QString& text) {
    if (FNotice)
        FNotice(text);
}

void ViewerMenus::AddClipboardMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuClipboard", LF_TradStr(QStringLiteral("Clipboard")));
    // The host keeps what it is sent until it is asked to place it.
    Item(menu, "MenuSendClipboard", LF_TradStr(QStringLiteral("Send the clipboard")), [this] {
        FViewer->SendClipBoard();
        FViewer->SendReadClipbrdSignal();
    });
    Item(menu, "MenuGetClipboard", LF_TradStr(QStringLiteral("Get the host's clipboard")), [this] { FViewer->GetClipBoard(); });
}

void ViewerMenus::SetChatOpener(std::function<void()> open) {
    QMenu* menu = Menu(*FBar, "MenuChat", LF_TradStr(QStringLiteral("Chat")));
    Item(menu, "MenuOpenChat", LF_TradStr(QStringLiteral("Open the chat")), std::move(open));
}

void ViewerMenus::AddViewMenu(QMenuBar& bar) {
    QMenu* menu = Menu(bar, "MenuView", LF_TradStr(QStringLiteral("View")));
    FView = menu;
    auto* group = new QActionGroup(menu);
    QAction* fit = Item(menu, "MenuFitToWindow", LF_TradStr(QStringLiteral("Fit to the window")), [this] {
        FViewer->SetLock1To1MAX(false);
        FViewer->CalculateAndRepaintPanel();
    });
    QAction* actual = Item(menu, "MenuOneToOne", LF_TradStr(QStringLiteral("1:1")), [this] {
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
    QMenu* menu = Menu(bar, "MenuRecording", LF_TradStr(QStringLiteral("Recording")));
    Item(menu, "MenuStartRecording", LF_TradStr(QStringLiteral("Start recording")), [this] { StartRecording(); });
    Item(menu, "MenuStopRecording", LF_TradStr(QStringLiteral("Stop recording")), [this] { StopRecording(); });
}

void ViewerMenus::StartRecording() {
    if (FViewer->StartRecording())
        Notice(LF_TradStrArgs(QStringLiteral("Recording into @1"), {FViewer->RecordingPath()}));
    else
        Notice(LF_TradStrArgs(QStringLiteral("The recording cannot start: @1"), {FViewer->RecordingProblem()}));
}

void ViewerMenus::StopRecording() {
    const QString folder = FViewer->StopRecording();
    if (!folder.isEmpty())
        Notice(LF_TradStrArgs(QStringLiteral("The recording is saved in @1"), {folder}));
}
