#pragma once
// The desktop viewer's menus: the host's monitors and resolutions (filled as the host reports
// them), the video quality, the privacy screen, special keys, the clipboard, fit to the window or
// 1:1, and recording. Each item calls the viewer of the host; nothing here knows the session.
// Main thread.

#include "desktopcontrol/desktop_control_types.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class TZRTCWinViewer;

class ViewerMenus : public QObject {
    Q_OBJECT
public:
    ViewerMenus(QMenuBar& bar, std::shared_ptr<TZRTCWinViewer> viewer);

    // The host reported its monitors / the resolutions of its active monitor.
    void SetMonitors(int count, int active);
    void SetResolutions(const std::vector<TZRTCScreenResolution>& resolutions);
    // An item of the window's own at the end of the view menu.
    void AddToViewMenu(QAction* action);
    // The chat menu's item, which shows the host's chat room.
    void SetChatOpener(std::function<void()> open);
    // The host's privacy screen as the host reported it: the item's tick shows this state alone.
    // A report that the screen is off right after this user asked for it is the host's refusal.
    void SetPrivacy(bool on);
    // Where the menus' messages for the user go (a refusal, a recording that cannot start).
    void SetNotice(std::function<void(const QString& text)> notice) { FNotice = std::move(notice); }

private:
    void AddQualityMenu(QMenuBar& bar);
    void AddKeysMenu(QMenuBar& bar);
    void AddClipboardMenu(QMenuBar& bar);
    void AddViewMenu(QMenuBar& bar);
    void AddRecordingMenu(QMenuBar& bar);

    void Notice(const QString& text);
    void StartRecording();
    void StopRecording();

    std::shared_ptr<TZRTCWinViewer> FViewer;
    std::function<void(const QString&)> FNotice;
    QAction* FPrivacy = nullptr;
    std::optional<bool> FPrivacyAsked;  // the state this user asked for, until the host reports
    QMenu* FMonitors = nullptr;
    QMenu* FResolutions = nullptr;
    QMenu* FView = nullptr;
    QMenuBar* FBar = nullptr;
};
