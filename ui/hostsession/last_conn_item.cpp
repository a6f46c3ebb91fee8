#include "ui/hostsession/last_conn_item.h"

#include "ui/borderless_dialog.h"
#include "ui/kit/program_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QWidget* NamedPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

QLabel* NamedLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

TFormLastConnItem::TFormLastConnItem(QWidget* Parent, IRemoteMainForm* fmain, const QString& idhost)
    : QFrame(Parent), _idhost(idhost), _fmain(fmain) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFont(QFont(QString::fromLatin1(kFormsFontName)));
    auto* frameLayout = new QHBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    scGPPanel_Background = NamedPanel(this, "scGPPanel_Background");
    scGPPanel_Background->setAutoFillBackground(true);
    frameLayout->addWidget(scGPPanel_Background);

    auto* row = new QHBoxLayout(scGPPanel_Background);
    row->setContentsMargins(4, 2, 4, 2);
    scGPPanel_Icon = NamedPanel(scGPPanel_Background, "scGPPanel_Icon");
    auto* iconLayout = new QHBoxLayout(scGPPanel_Icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    scGPCharImage_Pc = NamedLabel(scGPPanel_Icon, "scGPCharImage_Pc");
    // The program's own picture of a computer: a font need not have the glyph it once was.
    scGPCharImage_Pc->setPixmap(ProgramPixmap(QStringLiteral("computer"), 24));
    iconLayout->addWidget(scGPCharImage_Pc);
    row->addWidget(scGPPanel_Icon);

    scGPPanel_Labels = NamedPanel(scGPPanel_Background, "scGPPanel_Labels");
    auto* labels = new QVBoxLayout(scGPPanel_Labels);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);
    scGPLabel_IdRemote = NamedLabel(scGPPanel_Labels, "scGPLabel_IdRemote");
    scGPLabel_LastConnDate = NamedLabel(scGPPanel_Labels, "scGPLabel_LastConnDate");
    labels->addWidget(scGPLabel_IdRemote);
    labels->addWidget(scGPLabel_LastConnDate);
    row->addWidget(scGPPanel_Labels, 1);

    SetColorOver(false);
}

void TFormLastConnItem::SetColorOver(bool Over) {
    FOver = Over;
    QColor colour = Over ? QColor(kOverColour) : palette().color(QPalette::Button);
    colour.setAlpha(Over ? kOverOpacity : 255);
    QPalette fill = scGPPanel_Background->palette();
    fill.setColor(QPalette::Window, colour);
    scGPPanel_Background->setPalette(fill);
}

// Labels and panels inside leave a press to their parent, so every press ends here.
void TFormLastConnItem::mousePressEvent(QMouseEvent* Event) {
    if (OnItemMouseDown)
        OnItemMouseDown(*this);
    QFrame::mousePressEvent(Event);
}

void TFormLastConnItem::enterEvent(QEnterEvent* Event) {
    if (OnItemMouseEnter)
        OnItemMouseEnter(*this);
    QFrame::enterEvent(Event);
}

void TFormLastConnItem::leaveEvent(QEvent* Event) {
    if (OnItemMouseLeave)
        OnItemMouseLeave(*this);
    QFrame::leaveEvent(Event);
}
