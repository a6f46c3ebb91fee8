#pragma once
// Driving modal dialogs from a test: the dialog runs its own event loop inside the call under
// test, so the test hands over what to do with it before the call, and that runs from the modal
// loop once the dialog shows.

#include "ui/borderless_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace dialog_test {

// The shown top-level window named FormName, or null.
inline QWidget* shownForm(const QString& FormName) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == FormName) return widget;
    return nullptr;
}

// Pumps events until Predicate holds or Timeout (real time, generous) runs out.
inline bool waitPumping(const std::function<bool()>& Predicate, int TimeoutMs = 10000) {
    QDeadlineTimer deadline(TimeoutMs);
    while (!Predicate()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Pumps events for about Ms of real time, so that polling timers get their turns.
inline void pumpFor(int Ms) {
    QDeadlineTimer deadline(Ms);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs Action once with the form named FormName as soon as it shows (gives up after 30 s).
inline void onDialog(const QString& FormName, std::function<void(QWidget*)> Action) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(30000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, FormName, Action] {
        QWidget* form = shownForm(FormName);
        if (!form && !deadline->hasExpired()) return;
        timer->stop();
        timer->deleteLater();
        if (form) Action(form);
    });
    timer->start();
}

// Clicks ButtonName of the next shown form named FormName.
inline void answerNextDialog(const QString& FormName, const QString& ButtonName) {
    onDialog(FormName, [ButtonName](QWidget* form) {
        if (auto* button = form->findChild<QAbstractButton*>(ButtonName)) button->click();
    });
}

// What the program's message box `form` says ("title|text"), read just before its OK is clicked.
inline QString readAndCloseMessage(QWidget* form) {
    const QString seen = static_cast<TBorderlessDialog*>(form)->TitleText() + QLatin1Char('|') +
                         form->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
    form->findChild<QAbstractButton*>(QStringLiteral("OkButton"))->click();
    return seen;
}

// Runs Action and answers the first message box it opens, from inside the box's own modal loop;
// what the box said ("title|text"), empty when none came within WaitMs.
inline QString messageAfter(const std::function<void()>& Action, int WaitMs) {
    QString seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        if (QWidget* form = shownForm(QStringLiteral("MessageForm")); form && seen.isEmpty())
            seen = readAndCloseMessage(form);
    });
    answer.start(10);
    Action();
    waitPumping([&seen] { return !seen.isEmpty(); }, WaitMs);
    return seen;
}

// Saves a picture of the widget for the reviewer in the temporary folder's "zr_dialog_pictures",
// cut to the window's shape (the offscreen platform keeps the shape but does not apply it).
inline bool grabToPng(QWidget* Widget, const QString& FileName) {
    const QString folder = QDir::temp().filePath(QStringLiteral("zr_dialog_pictures"));
    QDir().mkpath(folder);
    const QPixmap shot = Widget->grab();
    QImage picture(shot.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (!Widget->mask().isEmpty()) painter.setClipRegion(Widget->mask());
    painter.drawPixmap(0, 0, shot);
    painter.end();
    return picture.save(QDir(folder).filePath(FileName), "PNG");
}

}  // namespace dialog_test
