#pragma once
// The frames of the address-book page: a group card, a computer card with its menu, the details
// of a computer, the "Show more items" / "Show previous items" strip, the centred empty-list text
// and the chip of an address book this computer belongs to. Each frame draws itself and says what
// the user did through its callbacks; the page decides what happens. Texts are too long for a
// card are cut with an ellipsis.
//
// Threads: main thread.

#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"

#include <QFrame>
#include <QLabel>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

// The page's selection colour (the stored "$000C43F4").
inline constexpr QRgb kAddressBookSelection = 0xF4430C;

// The font of the forms at `PointSize`.
QFont AddressBookFont(int PointSize, bool Bold = false);
// `Text` in `Label` cut with an ellipsis to the label's width (times `Lines` for a wrapped label).
void SetElidedText(QLabel* Label, const QString& Text, int Lines = 1);

class TFormGroupItem final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 183;
    static constexpr int kHeight = 50;
    TFormGroupItem(QWidget* Parent, const QString& idgroup);

    QString _idgroup;
    QLabel* scGPCharImage_Group;  // group image 0 (closed), 1 (selected)
    QLabel* scGPLabel_NomeGruppo;
    QLabel* scGPLabel_DettagliGruppo;

    void SetSelected(bool Selected);
    bool Selected() const { return FSelected; }
    std::function<void(TFormGroupItem&)> OnClick{};

protected:
    void mousePressEvent(QMouseEvent* Event) override;

private:
    bool FSelected = false;
};

class TFormComputerItem final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 110;
    static constexpr QRgb kOnlineColour = 0x4EDB24;
    static constexpr int kOnlineOpacity = 150;

    struct Identity {
        QString idRemote, idComputer, idGroup, macAddresses, ipaddressPublic, ipaddressLan;
    };
    TFormComputerItem(QWidget* Parent, Identity Id);

    QString _idRemote, _guidRemote, _guidgroup, _mac_addresses, _ipaddress_public, _ipaddress_lan;
    QLabel* scGPLabel_IdRemote;
    QLabel* scGPLabel_PcName;
    QLabel* scGPLabel_Organization;
    QLabel* scGPLabel_Description;
    QLabel* scGPCharImage_Lock;   // "Protected with custom password"
    QLabel* scGPCharImage_State;  // its hint says whether the computer is connected
    QToolButton* scGPButton_Menu;  // ⋮
    QMenu* PopupMenu_Computer;
    QAction* Connect1;
    QAction* Wakeonlan1;

    void SetStateColour(const QColor& Colour);
    QColor StateColour() const { return FStateColour; }
    void SetSelected(bool Selected);
    bool Selected() const { return FSelected; }

    std::function<void(TFormComputerItem&)> OnClick{};
    std::function<void(TFormComputerItem&)> OnDoubleClick{};

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    QColor FStateColour;
    bool FSelected = false;
};

class TFormComputerDetails final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 460;
    TFormComputerDetails(QWidget* Parent, const QString& idComputer);

    QString _idComputer;
    QLabel* scGPLabel_IdRemote;
    QLabel* scGPLabel_NomeComputer;
    QLabel* scGPLabel_WindowsName;
    QLabel* scGPLabel_GroupName;
    QLabel* scGPLabel_Description;
    QLabel* scGPLabel_IpAddress;
    QLabel* scGPLabel_IntestVersion;
    QLabel* scGPLabel_Version;
    QLabel* scGPLabel_IntestLastConn;
    QLabel* scGPLabel_LastConn;
    QLabel* scGPLabel_IntestOsVersion;
    QLabel* scGPLabel_OsVersion;
    QPushButton* scGPButton_Connect;  // "CONNECT"
    QToolButton* scGPCharGlyphButton_Expand;
    // Every text label, in the order above.
    QList<QLabel*> labels() const;
};

// "Show more items" / "Show previous items": the window it was built with, the group of the
// computers it pages. Its kind is in its component name; a click reaches OnClick with the frame.
class TFrameMoreItems final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 510;
    static constexpr int kHeight = 30;
    TFrameMoreItems(QWidget* Parent, const QString& Caption, int32_t Start, int32_t End, const QString& Group);

    int32_t _start;
    int32_t _end;
    QString _group;
    QWidget* scGPPanel_BackGround;
    QLabel* scGPLabel_Caption;
    std::function<void(TFrameMoreItems&)> OnClick{};

protected:
    void mousePressEvent(QMouseEvent* Event) override;
};

// The centred text of an empty list.
class TNoItemscGPLabel final : public QLabel {
    Q_OBJECT
public:
    TNoItemscGPLabel(QWidget* Parent, const QString& Text);
};

// An address book this computer belongs to: its name in lower case and a remove button, which a
// rebranded program disables.
class TFrameAddressBookRelItem final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 145;
    static constexpr int kHeight = 40;
    TFrameAddressBookRelItem(QWidget* Parent, const QString& idLicense, const QString& name);

    QString _idLicense;
    QString _name;
    QLabel* scGPLabel_Name;
    QToolButton* scGPGlyphButton_Remove;
    std::function<void(TFrameAddressBookRelItem&)> OnRemove{};
};
