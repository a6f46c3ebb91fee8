#include "ui/window_placement.h"

#include "foundation/db_user.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const QString kGeometryKey = QStringLiteral("MainWindowGeometry");
}  // namespace

QRect FitIntoScreen(const QRect& Wanted, const QRect& Available, const QSize& Minimum) {
    QSize size = Wanted.size().expandedTo(Minimum).boundedTo(Available.size());
    QRect fitted(Wanted.topLeft(), size);
    if (fitted.right() > Available.right())
        fitted.moveRight(Available.right());
    if (fitted.bottom() > Available.bottom())
        fitted.moveBottom(Available.bottom());
    if (fitted.left() < Available.left())
        fitted.moveLeft(Available.left());
    if (fitted.top() < Available.top())
        fitted.moveTop(Available.top());
    return fitted;
}

void RestoreWindowPlacement(QWidget& Window, TDBUser* UserDB, const QSize& Default) {
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect wanted(QPoint(), Default);
    wanted.moveCenter(available.center());
    if (UserDB) {
        const QByteArray kept = QByteArray::fromBase64(UserDB->GetConfigValueS(kGeometryKey).toLatin1());
        if (!kept.isEmpty() && Window.restoreGeometry(kept))
            wanted = Window.geometry();
    }
    const QRect fitted = FitIntoScreen(wanted, available, Window.minimumSizeHint());
    Window.resize(fitted.size());
    Window.move(fitted.topLeft());
}

void SaveWindowPlacement(const QWidget& Window, TDBUser* UserDB) {
    if (UserDB)
        UserDB->SetConfigValue(kGeometryKey, QString::fromLatin1(Window.saveGeometry().toBase64()), 0);
}
