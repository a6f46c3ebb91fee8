#include "tests/ui/gallery/screen_checks.h"

#include "ui/kit/program_icons.h"

#include "ui/kit/toggle_switch.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace {

// A control's name for the report: its own, else the nearest named ancestor's and its class.
QString NameOf(const QWidget* Widget) {
    if (!Widget->objectName().isEmpty())
        return Widget->objectName();
    for (const QWidget* parent = Widget->parentWidget(); parent; parent = parent->parentWidget())
        if (!parent->objectName().isEmpty())
            return parent->objectName() + QLatin1Char('/') + QLatin1String(Widget->metaObject()->className());
    return QLatin1String(Widget->metaObject()->className());
}

QString SizeText(const QSize& Size) { return QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()); }

// Inside a scrolled area the content is meant to reach beyond what is shown.
bool InScrolledContent(const QWidget* Widget, const QWidget& Window) {
    for (const QWidget* w = Widget->parentWidget(); w && w != &Window; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return true;
    return false;
}

// The text a button shows, as the user reads it (a switch shows the caption of its state).
QString ShownText(const QAbstractButton* Button) {
    if (const auto* toggle = qobject_cast<const ToggleSwitch*>(Button))
        return toggle->ShownCaption();
    if (const auto* tool = qobject_cast<const QToolButton*>(Button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                                      !tool->icon().isNull())
        return {};
    QString text = Button->text();
    return text.remove(QLatin1Char('&'));
}

QString ShownText(const QLabel* Label) {
    if (!Label->pixmap().isNull())
        return {};
    if (Label->textFormat() == Qt::RichText || (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()))) {
        QTextDocument document;
        document.setHtml(Label->text());
        return document.toPlainText();
    }
    return Label->text();
}

void CheckCharacters(const QString& Text, const QWidget* Widget, QStringList& Problems) {
    const QFontMetrics metrics(Widget->font());
    for (const uint c : Text.toUcs4())
        if (!QChar::isSpace(c) && !metrics.inFontUcs4(c)) {
            Problems << QStringLiteral("character U+%1 not in the font %2: %3")
                            .arg(c, 4, 16, QLatin1Char('0'))
                            .arg(Widget->font().family(), NameOf(Widget));
            return;
        }
}

void CheckLabel(const QLabel* Label, QStringList& Problems) {
    const QString text = ShownText(Label);
    if (text.trimmed().isEmpty())
        return;
    CheckCharacters(text, Label, Problems);
    if (text.contains(QChar(0x2026)))
        Problems << QStringLiteral("text elided: ") + NameOf(Label);
    const QRect room = Label->contentsRect();
    if (Label->wordWrap()) {
        if (Label->heightForWidth(Label->width()) > Label->height())
            Problems << QStringLiteral("text taller than its label (%1 in %2): %3")
                            .arg(Label->heightForWidth(Label->width()))
                            .arg(Label->height())
                            .arg(NameOf(Label));
        return;
    }
    const int wide = Label->sizeHint().width() - (Label->width() - room.width());
    if (wide > room.width() + 1)
        Problems << QStringLiteral("text wider than its label (%1 in %2): %3").arg(wide).arg(room.width()).arg(NameOf(Label));
}

// The room a button's text needs besides the text itself: its icon, its check indicator, its frame.
int ButtonFrame(const QAbstractButton* Button) {
    int frame = 8;
    const auto* tool = qobject_cast<const QToolButton*>(Button);
    const bool iconBeside = !tool || tool->toolButtonStyle() != Qt::ToolButtonTextUnderIcon;
    if (!Button->icon().isNull() && iconBeside)
        frame += Button->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(Button) || qobject_cast<const QRadioButton*>(Button))
        frame += 20;
    return frame;
}

void CheckButton(const QAbstractButton* Button, QStringList& Problems) {
    const QString text = ShownText(Button);
    if (text.trimmed().isEmpty() && Button->icon().isNull()) {
        Problems << QStringLiteral("button without text or icon: ") + NameOf(Button);
        return;
    }
    if (text.trimmed().isEmpty())
        return;
    CheckCharacters(text, Button, Problems);
    if (text.contains(QChar(0x2026)))
        Problems << QStringLiteral("text elided: ") + NameOf(Button);
    int needed = QFontMetrics(Button->font()).horizontalAdvance(text) + ButtonFrame(Button);
    if (qobject_cast<const ToggleSwitch*>(Button))
        needed = Button->sizeHint().width();
    if (needed > Button->width() + 1)
        Problems << QStringLiteral("text wider than its button (%1 in %2): %3").arg(needed).arg(Button->width()).arg(NameOf(Button));
}

// The visible controls a layout places, its nested layouts' included.
void LaidOutWidgets(const QLayout* Layout, QList<const QWidget*>& Widgets) {
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem* item = Layout->itemAt(i);
        if (const QWidget* widget = item->widget(); widget && widget->isVisible())
            Widgets << widget;
        else if (const QLayout* inner = item->layout())
            LaidOutWidgets(inner, Widgets);
    }
}

// Controls one layout places never cover each other; one that does was moved by hand.
void CheckOverlaps(const QWidget* Parent, QStringList& Problems) {
    if (!Parent->layout())
        return;
    QList<const QWidget*> widgets;
    LaidOutWidgets(Parent->layout(), widgets);
    for (int i = 0; i < widgets.size(); ++i)
        for (int j = i + 1; j < widgets.size(); ++j)
            if (widgets[i]->geometry().intersects(widgets[j]->geometry()))
                Problems << QStringLiteral("%1 covers %2").arg(NameOf(widgets[j]), NameOf(widgets[i]));
}

}  // namespace

QStringList ScreenProblems(const QWidget& Window) {
    QStringList problems;
    if (const QScreen* screen = Window.screen()) {
        const QRect room = screen->availableGeometry();
        const QRect frame = Window.frameGeometry();
        if (frame.width() > room.width() || frame.height() > room.height())
            problems << QStringLiteral("window %1 larger than the screen %2").arg(SizeText(frame.size()), SizeText(room.size()));
        else if (!room.contains(frame))
            problems << QStringLiteral("window partly off the screen");
    }
    const QRect inside = Window.rect();
    CheckOverlaps(&Window, problems);
    for (const QWidget* widget : Window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        const QRect placed(widget->mapTo(&Window, QPoint(0, 0)), widget->size());
        if (InScrolledContent(widget, Window))
            ;  // reached by scrolling
        else if (!inside.contains(placed))
            problems << QStringLiteral("outside its window: ") + NameOf(widget);
        else if (const QWidget* parent = widget->parentWidget(); parent && !parent->rect().contains(widget->geometry()))
            problems << QStringLiteral("cut by its parent %1: %2").arg(NameOf(parent), NameOf(widget));
        CheckOverlaps(widget, problems);
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            CheckButton(button, problems);
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            CheckLabel(label, problems);
    }
    for (const QString& icon : ProgramIconFailures())
        problems << QStringLiteral("icon not loaded: ") + icon;
    return problems;
}
