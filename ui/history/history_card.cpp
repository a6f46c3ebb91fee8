#include "ui/history/history_card.h"

#include "foundation/language_lookup.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "ui/addressbook/address_book_frames.h"
#include "ui/home/named_widget.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

namespace {

// The stored 803828: the program's orange, of which each placeholder is a darker random tone.
constexpr TRgbColor kPlaceholderBase{0xF4, 0x43, 0x0C};

QLabel* HistoryCardLabel(const char* Name, QWidget* Parent, int Top, int Height, int PointSize, bool Bold = false) {
    auto* label = MakeNamed<QLabel>(Name, Parent);
    label->setFont(AddressBookFont(PointSize, Bold));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(6, Top, TFRHistoryWide::kWidth - 12, Height);
    return label;
}

void SetTextColour(QLabel* Label, const QColor& Colour) {
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, Colour);
    Label->setPalette(palette);
}

}  // namespace

TFRHistoryWide::TFRHistoryWide(QWidget* Parent, Identity Id)
    : QFrame(Parent), _idRemote(Id.idRemote), _alias(Id.alias), _pcname(Id.pcname), _pcorganization(Id.pcorganization),
      _mac_addresses(Id.mac_addresses), _ipaddress_public(Id.ipaddress_public), _ipaddress_lan(Id.ipaddress_lan) {
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);
    img_screenshot = MakeNamed<QLabel>("img_screenshot", this);
    img_screenshot->setGeometry(3, 3, kPictureWidth, kPictureHeight);
    img_screenshot->setCursor(Qt::PointingHandCursor);
    img_screenshot->installEventFilter(this);
    scGPCharImage_ConnectionStatus = MakeNamed<QLabel>("scGPCharImage_ConnectionStatus", this);
    scGPCharImage_ConnectionStatus->setText(QString(QChar(0x25CF)));
    scGPCharImage_ConnectionStatus->setFont(AddressBookFont(14));
    scGPCharImage_ConnectionStatus->setGeometry(8, 4, 20, 20);
    SetTextColour(scGPCharImage_ConnectionStatus, QColor(0x4EDB24));
    scGPCharImage_ConnectionStatus->hide();
    scGPLabel_ID_White = HistoryCardLabel("scGPLabel_ID_White", this, 116, 18, 10, true);
    scGPLabel_ID_White->setFixedWidth(kWidth - 40);
    scGPCharGlyphButton1 = MakeNamed<QToolButton>("scGPCharGlyphButton1", this);
    scGPCharGlyphButton1->setText(QString(QChar(0x22EE)));
    scGPCharGlyphButton1->setAutoRaise(true);
    scGPCharGlyphButton1->setGeometry(kWidth - 28, 114, 24, 22);
    scGPLabel_CompanyName = HistoryCardLabel("scGPLabel_CompanyName", this, 134, 16, 9, true);
    scGPLabel_Organizations = HistoryCardLabel("scGPLabel_Organizations", this, 149, 14, 8);
    scGPLabel_LastConnDate = HistoryCardLabel("scGPLabel_LastConnDate", this, 163, 14, 8);
    scGPLabel_Duration = HistoryCardLabel("scGPLabel_Duration", this, 177, 14, 7);

    popMenu_Function = MakeNamed<QMenu>("popMenu_Function", this);
    Connect = popMenu_Function->addAction(QStringLiteral("Connect"));
    Connect->setObjectName(QStringLiteral("Connect"));
    Alias = popMenu_Function->addAction(QStringLiteral("Set alias"));
    Alias->setObjectName(QStringLiteral("Alias"));
    Removefromhistory = popMenu_Function->addAction(LF_TradStr(QStringLiteral("Remove")));
    Removefromhistory->setObjectName(QStringLiteral("Removefromhistory"));
    wakeonlan = popMenu_Function->addAction(LF_TradStr(QStringLiteral("Wake on lan")));
    wakeonlan->setObjectName(QStringLiteral("wakeonlan"));
    try {
        Connect->setText(LF_TradStr(QStringLiteral("Connect")));
        Alias->setText(LF_TradStr(QStringLiteral("Set alias")));
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TFRHistoryWide.create] error ") + QString::fromUtf8(error.what()), true);
    }
    connect(popMenu_Function, &QMenu::aboutToShow, this, [this] { popMenu_FunctionPopup(); });
    connect(scGPCharGlyphButton1, &QToolButton::clicked, this, [this] { popMenu_Function->popup(QCursor::pos()); });
    const auto relay = [this](QAction* Item, std::function<void(TFRHistoryWide&)> TFRHistoryWide::*Handler) {
        connect(Item, &QAction::triggered, this, [this, Handler] {
            if (this->*Handler)
                (this->*Handler)(*this);
        });
    };
    relay(Connect, &TFRHistoryWide::OnConnect);
    relay(Alias, &TFRHistoryWide::OnAlias);
    relay(Removefromhistory, &TFRHistoryWide::OnRemove);
    relay(wakeonlan, &TFRHistoryWide::OnWakeOnLan);
    popMenu_FunctionPopup();
}

void TFRHistoryWide::SetCutText(QLabel* Label, const QString& Text) { SetElidedText(Label, Text); }

bool TFRHistoryWide::SetScreenshot(const QImage& Bitmap) {
    if (Bitmap.isNull() || Bitmap.width() != img_screenshot->width() || Bitmap.height() != img_screenshot->height()) {
        SetPlaceholder();
        return false;
    }
    img_screenshot->setPixmap(QPixmap::fromImage(Bitmap));
    FPlaceholder = false;
    return true;
}

void TFRHistoryWide::SetPlaceholder() {
    const TRgbColor tone = GF_RandomMixColor(kPlaceholderBase);
    QPixmap placeholder(img_screenshot->size());
    placeholder.fill(QColor(tone.Red, tone.Green, tone.Blue));
    img_screenshot->setPixmap(placeholder);
    FPlaceholder = true;
}

bool TFRHistoryWide::online() const { return !scGPCharImage_ConnectionStatus->isHidden(); }

void TFRHistoryWide::SetOnline() {
    scGPCharImage_ConnectionStatus->show();
    scGPCharImage_ConnectionStatus->raise();
}

void TFRHistoryWide::SetOffline() {
    img_screenshot->setCursor(Qt::ArrowCursor);
    img_screenshot->setToolTip(LF_TradStr(QStringLiteral("Remote client is not connected")));
    Connect->setEnabled(false);
    for (QLabel* label : {scGPLabel_ID_White, scGPLabel_CompanyName, scGPLabel_Organizations, scGPLabel_LastConnDate,
                          scGPLabel_Duration})
        SetTextColour(label, QColor(kOfflineText));
}

void TFRHistoryWide::popMenu_FunctionPopup() {
    const bool up = online();
    Connect->setEnabled(up);
    wakeonlan->setEnabled(!up && !_mac_addresses.isEmpty());
    Alias->setEnabled(true);
    Removefromhistory->setEnabled(true);
}

bool TFRHistoryWide::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == img_screenshot && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && OnPictureClick) {
        OnPictureClick(*this);
        return true;
    }
    return QFrame::eventFilter(Watched, Event);
}
