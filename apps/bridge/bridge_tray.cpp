#include "apps/bridge/bridge_tray.h"

#include "foundation/program_log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// A balloon that stays up longer than this is the daemon's own choice; ours ask for 10 s.
constexpr int kBalloonMilliseconds = 10000;

// The freedesktop icon name of the balloon icons the main program names.
QString BridgeNotificationIcon(const QString& icon) {
    return icon == QLatin1String("bi_info") ? QStringLiteral("dialog-information") : QString();
}

}  // namespace

BridgeTray::BridgeTray(QString applicationName, std::function<void(BridgeWords::TrayChoice)> chosen)
    : FApplicationName(std::move(applicationName)),
      FChosen(std::move(chosen)),
      FMenu(std::make_unique<QMenu>()),
      FIcon(new QSystemTrayIcon(QIcon(QStringLiteral(":/bridge/zandrex-remote.svg")), this)) {
    FMenu->setObjectName(QStringLiteral("TrayMenu"));
    FIcon->setToolTip(FApplicationName);
    FIcon->setContextMenu(FMenu.get());
}

BridgeTray::~BridgeTray() {
    // The icon goes before the menu it shows.
    delete FIcon;
}

void BridgeTray::show() { FIcon->show(); }

void BridgeTray::setMenu(const BridgeWords::TrayMenu& menu) {
    FMenu->clear();
    for (std::size_t i = 0; i < menu.entries.size() && i < BridgeWords::kTrayEntries; ++i) {
        QAction* action = FMenu->addAction(menu.entries[i].label);
        action->setObjectName(QStringLiteral("TrayEntry%1").arg(i));
        action->setEnabled(menu.entries[i].enabled);
        const auto choice = BridgeWords::TrayChoice(i);
        connect(action, &QAction::triggered, this, [this, choice] { FChosen(choice); });
    }
}

void BridgeTray::showBalloon(const BridgeWords::Balloon& balloon) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        showInTray(balloon);
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("Notify"));
    notify << FApplicationName << uint(0) << BridgeNotificationIcon(balloon.icon) << balloon.title << balloon.text
           << QStringList() << QVariantMap() << kBalloonMilliseconds;
    // Asynchronous: a notification service that hangs must not stop the bridge's event loop.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, balloon] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        GF_WriteLog(QStringLiteral("[PipeBridge] notification service: ") + watcher->error().message(), false);
        showInTray(balloon);
    });
}

void BridgeTray::showInTray(const BridgeWords::Balloon& balloon) {
    FIcon->showMessage(balloon.title, balloon.text,
                       balloon.icon == QLatin1String("bi_info") ? QSystemTrayIcon::Information : QSystemTrayIcon::NoIcon,
                       kBalloonMilliseconds);
}
