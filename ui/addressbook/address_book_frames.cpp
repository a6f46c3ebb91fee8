#include "ui/addressbook/address_book_frames.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "ui/borderless_dialog.h"
#include "ui/home/named_widget.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* Label(const char* Name, QWidget* Parent, int PointSize = 9, bool Bold = false) {
    auto* label = MakeNamed<QLabel>(Name, Parent);
    label->setFont(AddressBookFont(PointSize, Bold));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Selected: the selection colour with white text; else the given background with black text.
void Paint(QFrame& Frame, bool Selected, const QColor& Background) {
    QPalette palette = Frame.palette();
    palette.setColor(QPalette::Window, Selected ? QColor(kAddressBookSelection) : Background);
    palette.setColor(QPalette::WindowText, Selected ? Qt::white : Qt::black);
    Frame.setAutoFillBackground(true);
    Frame.setPalette(palette);
    for (QLabel* label : Frame.findChildren<QLabel*>()) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, Selected ? Qt::white : Qt::black);
        label->setPalette(text);
    }
}

// A padlock (body and shackle) in `Colour`: the fonts here have no lock character.
QPixmap LockGlyph(const QColor& Colour) {
    QPixmap glyph(14, 14);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Colour, 1.6));
    painter.drawArc(QRectF(3.5, 1, 7, 8), 0, 180 * 16);
    painter.drawLine(QPointF(3.5, 5), QPointF(3.5, 7));
    painter.drawLine(QPointF(10.5, 5), QPointF(10.5, 7));
    painter.fillRect(QRectF(2, 6.5, 10, 7), Colour);
    return glyph;
}

}  // namespace

QFont AddressBookFont(int PointSize, bool Bold) {
    QFont font(QLatin1String(kFormsFontName), PointSize);
    font.setBold(Bold);
    return font;
}

void SetElidedText(QLabel* Label, const QString& Text, int Lines) {
    const QFontMetrics metrics(Label->font());
    const int room = std::max(1, Label->width()) * Lines - (Lines > 1 ? metrics.averageCharWidth() * 4 : 0);
    QString flat = Text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Label->setText(metrics.elidedText(flat, Qt::ElideRight, room));
    Label->setToolTip(Text.size() > 300 ? Text.left(300) + QChar(0x2026) : Text);
}

TFormGroupItem::TFormGroupItem(QWidget* Parent, const QString& idgroup) : QFrame(Parent), _idgroup(idgroup) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    scGPCharImage_Group = Label("scGPCharImage_Group", this, 16);
    scGPCharImage_Group->setFixedWidth(24);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    scGPLabel_NomeGruppo = Label("scGPLabel_NomeGruppo", this, 10, true);
    scGPLabel_NomeGruppo->setFixedWidth(kWidth - 56);
    scGPLabel_DettagliGruppo = Label("scGPLabel_DettagliGruppo", this, 8);
    texts->addWidget(scGPLabel_NomeGruppo);
    texts->addWidget(scGPLabel_DettagliGruppo);
    row->addWidget(scGPCharImage_Group);
    row->addLayout(texts, 1);
    SetSelected(false);
}

void TFormGroupItem::SetSelected(bool Selected) {
    FSelected = Selected;
    // Group image 1 is the open folder of the selected group, 0 the closed one.
    scGPCharImage_Group->setText(QString(Selected ? QChar(0x25BE) : QChar(0x25B8)));
    scGPCharImage_Group->setProperty("ImageIndex", Selected ? 1 : 0);
    Paint(*this, Selected, palette().color(QPalette::Button));
}

void TFormGroupItem::mousePressEvent(QMouseEvent* Event) {
    QFrame::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton && OnClick)
        OnClick(*this);
}

TFormComputerItem::TFormComputerItem(QWidget* Parent, Identity Id)
    : QFrame(Parent), _idRemote(Id.idRemote), _guidRemote(Id.idComputer), _guidgroup(Id.idGroup),
      _mac_addresses(Id.macAddresses), _ipaddress_public(Id.ipaddressPublic), _ipaddress_lan(Id.ipaddressLan) {
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::Box);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 4, 6);
    grid->setVerticalSpacing(1);
    scGPCharImage_State = Label("scGPCharImage_State", this, 12);
    scGPCharImage_State->setText(QString(QChar(0x25CF)));
    scGPLabel_IdRemote = Label("scGPLabel_IdRemote", this, 10, true);
    scGPCharImage_Lock = Label("scGPCharImage_Lock", this, 10);
    scGPCharImage_Lock->setPixmap(LockGlyph(Qt::black));
    scGPCharImage_Lock->setToolTip(LF_TradStr(QStringLiteral("Protected with custom password")));
    scGPCharImage_Lock->hide();
    scGPButton_Menu = MakeNamed<QToolButton>("scGPButton_Menu", this);
    scGPButton_Menu->setText(QString(QChar(0x22EE)));
    scGPButton_Menu->setAutoRaise(true);
    scGPButton_Menu->setPopupMode(QToolButton::InstantPopup);
    PopupMenu_Computer = MakeNamed<QMenu>("PopupMenu_Computer", this);
    Connect1 = PopupMenu_Computer->addAction(LF_TradStr(QStringLiteral("Connect")));
    Connect1->setObjectName(QStringLiteral("Connect1"));
    Wakeonlan1 = PopupMenu_Computer->addAction(LF_TradStr(QStringLiteral("Wake on lan")));
    Wakeonlan1->setObjectName(QStringLiteral("Wakeonlan1"));
    scGPButton_Menu->setMenu(PopupMenu_Computer);
    constexpr int kTextWidth = kWidth - 16;
    scGPLabel_PcName = Label("scGPLabel_PcName", this, 9, true);
    scGPLabel_Organization = Label("scGPLabel_Organization", this, 8);
    scGPLabel_Description = Label("scGPLabel_Description", this, 8);
    scGPLabel_Description->setWordWrap(true);
    for (QLabel* label : {scGPLabel_PcName, scGPLabel_Organization, scGPLabel_Description})
        label->setFixedWidth(kTextWidth);
    scGPLabel_IdRemote->setFixedWidth(kTextWidth - 60);
    scGPLabel_Description->setFixedHeight(QFontMetrics(scGPLabel_Description->font()).lineSpacing() * 2);
    grid->addWidget(scGPCharImage_State, 0, 0);
    grid->addWidget(scGPLabel_IdRemote, 0, 1);
    grid->addWidget(scGPCharImage_Lock, 0, 2);
    grid->addWidget(scGPButton_Menu, 0, 3);
    grid->addWidget(scGPLabel_PcName, 1, 0, 1, 4);
    grid->addWidget(scGPLabel_Organization, 2, 0, 1, 4);
    grid->addWidget(scGPLabel_Description, 3, 0, 1, 4);
    SetSelected(false);
}

void TFormComputerItem::SetStateColour(const QColor& Colour) {
    FStateColour = Colour;
    QPalette palette = scGPCharImage_State->palette();
    palette.setColor(QPalette::WindowText, Colour);
    scGPCharImage_State->setPalette(palette);
}

void TFormComputerItem::SetSelected(bool Selected) {
    FSelected = Selected;
    Paint(*this, Selected, Qt::white);
    scGPCharImage_Lock->setPixmap(LockGlyph(Selected ? Qt::white : Qt::black));
    SetStateColour(FStateColour);
}

void TFormComputerItem::mousePressEvent(QMouseEvent* Event) {
    QFrame::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton && OnClick)
        OnClick(*this);
}

void TFormComputerItem::mouseDoubleClickEvent(QMouseEvent* Event) {
    QFrame::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton && OnDoubleClick)
        OnDoubleClick(*this);
}

TFormComputerDetails::TFormComputerDetails(QWidget* Parent, const QString& idComputer)
    : QFrame(Parent), _idComputer(idComputer) {
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    scGPCharGlyphButton_Expand = MakeNamed<QToolButton>("scGPCharGlyphButton_Expand", this);
    scGPCharGlyphButton_Expand->setText(QString(QChar(0x276F)));
    column->addWidget(scGPCharGlyphButton_Expand, 0, Qt::AlignLeft);
    scGPLabel_IdRemote = Label("scGPLabel_IdRemote", this, 14, true);
    scGPLabel_NomeComputer = Label("scGPLabel_NomeComputer", this, 11, true);
    scGPLabel_WindowsName = Label("scGPLabel_WindowsName", this);
    scGPLabel_GroupName = Label("scGPLabel_GroupName", this);
    scGPLabel_Description = Label("scGPLabel_Description", this);
    scGPLabel_IpAddress = Label("scGPLabel_IpAddress", this);
    scGPLabel_IntestVersion = Label("scGPLabel_IntestVersion", this, 8, true);
    scGPLabel_Version = Label("scGPLabel_Version", this);
    scGPLabel_IntestLastConn = Label("scGPLabel_IntestLastConn", this, 8, true);
    scGPLabel_LastConn = Label("scGPLabel_LastConn", this);
    scGPLabel_IntestOsVersion = Label("scGPLabel_IntestOsVersion", this, 8, true);
    scGPLabel_OsVersion = Label("scGPLabel_OsVersion", this);
    scGPLabel_Description->setWordWrap(true);
    for (QLabel* label : labels()) {
        label->setFixedWidth(kWidth - 24);
        column->addWidget(label);
    }
    column->addStretch();
    scGPButton_Connect = MakeNamed<QPushButton>("scGPButton_Connect", this, LF_TradStr(QStringLiteral("CONNECT")));
    scGPButton_Connect->hide();
    column->addWidget(scGPButton_Connect);
}

QList<QLabel*> TFormComputerDetails::labels() const {
    return {scGPLabel_IdRemote,       scGPLabel_NomeComputer, scGPLabel_WindowsName,   scGPLabel_GroupName,
            scGPLabel_Description,    scGPLabel_IpAddress,    scGPLabel_IntestVersion, scGPLabel_Version,
            scGPLabel_IntestLastConn, scGPLabel_LastConn,     scGPLabel_IntestOsVersion, scGPLabel_OsVersion};
}

TFrameMoreItems::TFrameMoreItems(QWidget* Parent, const QString& Caption, int32_t Start, int32_t End, const QString& Group)
    : QFrame(Parent), _start(Start), _end(End), _group(Group) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    scGPPanel_BackGround = MakeNamed<QWidget>("scGPPanel_BackGround", this);
    auto* inner = new QHBoxLayout(scGPPanel_BackGround);
    scGPLabel_Caption = Label("scGPLabel_Caption", scGPPanel_BackGround, 9, true);
    scGPLabel_Caption->setText(Caption);
    QPalette palette = scGPLabel_Caption->palette();
    palette.setColor(QPalette::WindowText, QColor(kAddressBookSelection));
    scGPLabel_Caption->setPalette(palette);
    inner->addWidget(scGPLabel_Caption, 0, Qt::AlignCenter);
    row->addWidget(scGPPanel_BackGround);
}

void TFrameMoreItems::mousePressEvent(QMouseEvent* Event) {
    QFrame::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton && OnClick)
        OnClick(*this);
}

TNoItemscGPLabel::TNoItemscGPLabel(QWidget* Parent, const QString& Text) : QLabel(Text, Parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

TFrameAddressBookRelItem::TFrameAddressBookRelItem(QWidget* Parent, const QString& idLicense, const QString& name)
    : QFrame(Parent), _idLicense(idLicense), _name(name) {
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 2, 2);
    scGPLabel_Name = Label("scGPLabel_Name", this);
    scGPLabel_Name->setFixedWidth(kWidth - 44);
    scGPGlyphButton_Remove = MakeNamed<QToolButton>("scGPGlyphButton_Remove", this);
    scGPGlyphButton_Remove->setText(QString(QChar(0x2715)));
    scGPGlyphButton_Remove->setAutoRaise(true);
    row->addWidget(scGPLabel_Name);
    row->addWidget(scGPGlyphButton_Remove);
    SetElidedText(scGPLabel_Name, name.toLower());
    scGPGlyphButton_Remove->setEnabled(!GV_bIsRebranded.load());
    QObject::connect(scGPGlyphButton_Remove, &QToolButton::clicked, this, [this] {
        if (OnRemove)
            OnRemove(*this);
    });
}
