#include "ui/window_placement.h"

#include "foundation/db_user.h"

#include <QGuiApplication>
#include <QMargins>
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

namespace {
QRect AvailableFor(const QWidget& Window) {
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

QSize DesignSizeOnScreen(const QWidget& Window, const QSize& Design) {
    const QRect available = AvailableFor(Window);
    return available.isEmpty() ? Design : Design.boundedTo(available.size());
}

void RestoreWindowPlacement(QWidget& Window, TDBUser* UserDB, const QSize& Default) {
    const QRect available = AvailableFor(Window);
    if (available.isEmpty())
        return;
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

void FitFrameIntoScreen(QWidget& Window) {
    const QRect available = AvailableFor(Window);
    const QRect frame = Window.frameGeometry();
    const QRect inner = Window.geometry();
    if (available.isEmpty())
        return;
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect fitted = FitIntoScreen(frame, available, Window.minimumSizeHint().grownBy(margins));
    if (fitted == frame)
        return;
    Window.resize(fitted.size().shrunkBy(margins));
    Window.move(fitted.topLeft());
}

void SaveWindowPlacement(const QWidget& Window, TDBUser* UserDB) {
    if (UserDB)
        UserDB->SetConfigValue(kGeometryKey, QString::fromLatin1(Window.saveGeometry().toBase64()), 0);
}
