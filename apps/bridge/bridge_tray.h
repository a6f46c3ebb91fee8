#pragma once
// The pipe bridge's tray icon and its menu (the entries the main program sends, in its order), and
// the balloons shown as desktop notifications: through the session bus's notification service
// (org.freedesktop.Notifications), else as the tray icon's own message. It paints and posts; what
// a choice does is the owner's. Main thread only.

#include "apps/bridge/bridge_words.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class BridgeTray : public QObject {
public:
    // `applicationName`: the name the notifications carry, the icon's tool tip.
    BridgeTray(QString applicationName, std::function<void(BridgeWords::TrayChoice)> chosen);
    ~BridgeTray() override;

    // Shows the icon (where a tray host runs; it appears as soon as one starts).
    void show();
    // Puts these entries in the menu in place of the earlier ones; a disabled entry is shown
    // greyed and sends nothing.
    void setMenu(const BridgeWords::TrayMenu& menu);
    void showBalloon(const BridgeWords::Balloon& balloon);

    QSystemTrayIcon& icon() { return *FIcon; }
    QMenu& menu() { return *FMenu; }

private:
    void showInTray(const BridgeWords::Balloon& balloon);

    QString FApplicationName;
    std::function<void(BridgeWords::TrayChoice)> FChosen;
    std::unique_ptr<QMenu> FMenu;
    QSystemTrayIcon* FIcon;
};
