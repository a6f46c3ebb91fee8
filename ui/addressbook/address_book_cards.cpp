#include "ui/addressbook/address_book_cards.h"

#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/string_utils.h"
#include "server/network_functions.h"
#include "ui/addressbook/address_book.h"
#include "ui/addressbook/address_book_frames.h"
#include "ui/addressbook/wake_on_lan_choice.h"
#include "ui/kit/circled_progress_bar.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QToolButton>

namespace {

void DebugLog(const QString& Text) {
    if (GV_DebugMode)
        GF_WriteLog(Text, false);
}

// Runs `Work` from the event loop while `Frame` lives: a rebuild may free the frame meanwhile.
template <class Frame>
void Later(Frame* Sender, std::function<void(Frame&)> Work) {
    QMetaObject::invokeMethod(
        Sender, [frame = QPointer<Frame>(Sender), Work = std::move(Work)] {
            if (frame)
                Work(*frame);
        },
        Qt::QueuedConnection);
}

// Frees the direct children of `Container` that `Kind` accepts, from the last to the first, with
// the window repainted and its events processed after each.
template <class Accept>
void FreeChildren(QWidget* Container, Accept&& Kind) {
    const QObjectList children = Container->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QWidget> child = qobject_cast<QWidget*>(*it);
        if (!child || !Kind(child.data()))
            continue;
        delete child.data();
        QApplication::processEvents();
    }
}

bool IsFrameOrLabel(QWidget* Widget) { return qobject_cast<QFrame*>(Widget) != nullptr; }

// The last connection as the user's locale writes it; empty when the text is no ISO date.
QString LastConnectionText(const QString& lastConn) {
    if (lastConn.isEmpty())
        return {};
    QString iso = lastConn.section(QLatin1Char('Z'), 0, 0);
    if (!QDateTime::fromString(iso, Qt::ISODateWithMs).isValid() && !QDateTime::fromString(iso, Qt::ISODate).isValid() &&
        !QDate::fromString(iso, Qt::ISODate).isValid())
        return {};
    return DateTimeToLocaleString(ISODateToDateTime(lastConn));
}

}  // namespace

AddressBookCards::AddressBookCards(AddressBook& Book, MainFormHandle<IAddressBookRole> Window)
    : Book(Book), Window(std::move(Window)) {}

QList<TFormGroupItem*> AddressBookCards::groupCards() const {
    return AddressBookPageWidgets::content(Book.widgets().scScrollBox_Groups)->findChildren<TFormGroupItem*>(Qt::FindDirectChildrenOnly);
}

QList<TFormComputerItem*> AddressBookCards::computerCards() const {
    return AddressBookPageWidgets::content(Book.widgets().scScrollBox_ComputerLIst)
        ->findChildren<TFormComputerItem*>(Qt::FindDirectChildrenOnly);
}

QList<TFormComputerDetails*> AddressBookCards::details() const {
    return Book.widgets().scGPPanel_ComputerDetail->findChildren<TFormComputerDetails*>(Qt::FindDirectChildrenOnly);
}

TFrameMoreItems* AddressBookCards::pagingFrame(const QString& Name) const {
    for (QScrollArea* box : {Book.widgets().scScrollBox_Groups, Book.widgets().scScrollBox_ComputerLIst})
        if (auto* frame = AddressBookPageWidgets::content(box)->findChild<TFrameMoreItems*>(Name, Qt::FindDirectChildrenOnly))
            return frame;
    return nullptr;
}

void AddressBookCards::ClearGroupFrames() {
    FreeChildren(AddressBookPageWidgets::content(Book.widgets().scScrollBox_Groups), IsFrameOrLabel);
}

void AddressBookCards::ClearComputerFrames() {
    FreeChildren(AddressBookPageWidgets::content(Book.widgets().scScrollBox_ComputerLIst), IsFrameOrLabel);
}

void AddressBookCards::ClearNoItemLabels() {
    FreeChildren(Book.widgets().scGPPanel_ListComputers,
                 [](QWidget* widget) { return qobject_cast<TNoItemscGPLabel*>(widget) || widget->inherits("QLabel"); });
    FreeChildren(AddressBookPageWidgets::content(Book.widgets().scScrollBox_ComputerLIst),
                 [](QWidget* widget) { return widget->inherits("QLabel"); });
}

void AddressBookCards::Clear_ComputerDetails() {
    FreeChildren(Book.widgets().scGPPanel_ComputerDetail, [](QWidget* widget) {
        auto* frame = qobject_cast<TFormComputerDetails*>(widget);
        if (!frame)
            return false;
        frame->scGPCharGlyphButton_Expand->hide();
        for (QLabel* label : frame->findChildren<QLabel*>())
            label->clear();
        return true;
    });
}

TFrameMoreItems* AddressBookCards::AddPagingFrame(QWidget* Box, const QString& Caption, const QString& Name, int Top,
                                                  int Width, const QString& Group) {
    const bool groups = Box == AddressBookPageWidgets::content(Book.widgets().scScrollBox_Groups);
    const CardWindow shown = groups ? Book.groupWindow() : Book.computerWindow();
    auto* frame = new TFrameMoreItems(Box, LF_TradStr(Caption), shown.start, shown.end, Group);
    frame->setObjectName(Name);
    frame->setGeometry(0, Top, Width, TFrameMoreItems::kHeight);
    frame->OnClick = [this](TFrameMoreItems& clicked) {
        Later<TFrameMoreItems>(&clicked, [this](TFrameMoreItems& strip) {
            Book.MovePagingWindow(strip.objectName(), {strip._start, strip._end});
        });
    };
    frame->show();
    return frame;
}

void AddressBookCards::AddEmptyText(QWidget* Box, const QString& Text, const QString& Name) {
    auto* label = new TNoItemscGPLabel(Box, LF_TradStr(Text));
    label->setObjectName(Name + QString::number(QRandomGenerator::global()->bounded(1, 100)));
    label->setGeometry(0, 0, std::max(Box->width(), TFrameMoreItems::kWidth), 60);
    label->show();
}

void AddressBookCards::PopulateScrollBoxGroups() {
    const AddressBookPageWidgets& w = Book.widgets();
    QWidget* box = AddressBookPageWidgets::content(w.scScrollBox_Groups);
    ClearGroupFrames();
    ClearComputerFrames();
    Clear_ComputerDetails();
    const int count = int(Book.FilteredGruppi2_0.size());
    const int first = Book._groupIndex;
    const int last = std::min<int>(Book._groupOffset, count - 1);
    int top = 0;
    int placed = 0;
    try {
        if (first > 0)
            top = AddPagingFrame(box, QStringLiteral("Show previous items"), QStringLiteral("FR_LessGroupsItem_00"), 0,
                                 TFormGroupItem::kWidth, QString())
                      ->height();
        for (int i = first; i <= last; ++i) {
            const TGroup2_0& group = Book.FilteredGruppi2_0[size_t(i)];
            auto* card = new TFormGroupItem(box, group.id_group);
            if (i == first && Book._lastSelectedGroupID.isEmpty())
                Book._lastSelectedGroupID = group.id_group;
            SetElidedText(card->scGPLabel_NomeGruppo, group.name_group);
            card->scGPLabel_DettagliGruppo->setText(QString::number(group.num_computers) +
                                                    (group.num_computers == 1 ? QStringLiteral(" computer")
                                                                              : QStringLiteral(" computers")));
            card->setObjectName(QStringLiteral("FR_GroupItem_") + QString::number(i));
            card->move(0, placed * TFormGroupItem::kHeight + top);
            card->OnClick = [this](TFormGroupItem& clicked) {
                Later<TFormGroupItem>(&clicked, [this](TFormGroupItem& selected) { SingleGroupFrameClick(&selected); });
            };
            card->show();
            ++placed;
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.PopulateScrollBoxGroups] - Exception error raised, with message : ") +
                        CurrentExceptionText(),
                    true);
    }
    int height = placed * TFormGroupItem::kHeight + top;
    if (Book._groupOffset < count - 1)
        height += AddPagingFrame(box, QStringLiteral("Show more items"),
                                 QStringLiteral("FR_MoreGroupsItem_") + QString::number(placed),
                                 TFormGroupItem::kHeight * placed + top, TFormGroupItem::kWidth, QString())
                      ->height();
    if (box->children().isEmpty())
        AddEmptyText(box, QStringLiteral("No groups found"), QStringLiteral("TscGPLabel_NoGroupItem_"));
    box->resize(TFormGroupItem::kWidth, std::max(height, 60));
    QWidget* computers = AddressBookPageWidgets::content(w.scScrollBox_ComputerLIst);
    if (computers->children().isEmpty()) {
        AddEmptyText(computers, QStringLiteral("Click on single group to view the related computers"),
                     QStringLiteral("TscGPLabel_NoComputerItem_"));
        computers->resize(TFrameMoreItems::kWidth, 60);
        w.scScrollBox_ComputerLIst->show();
    }
    SelectLastGroupSelectedInScrollBox();
}

void AddressBookCards::SelectLastGroupSelectedInScrollBox() {
    try {
        const QList<TFormGroupItem*> cards = groupCards();
        for (auto it = cards.rbegin(); it != cards.rend(); ++it)
            if ((*it)->_idgroup == Book._lastSelectedGroupID) {
                // After a paging frame the group's computers are the ones held: nothing is asked.
                SingleGroupFrameClick(*it, !Book.pagingLoad());
                break;
            }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SelectLastGroupSelectedInScrollBox()] error ") + CurrentExceptionText(), true);
    }
}

void AddressBookCards::SingleGroupFrameClick(TFormGroupItem* Frame, bool Fetch) {
    const AddressBookPageWidgets& w = Book.widgets();
    w.scScrollBox_ComputerLIst->hide();
    Window.with([](IAddressBookRole& window) { window.ToggleComputerDetailsPanel(QStringLiteral("scrollbody")); });
    QString shown;
    for (TFormGroupItem* card : groupCards()) {
        const bool selected = Frame ? card == Frame : card->_idgroup == Book._lastSelectedGroupID;
        card->SetSelected(selected);
        if (selected)
            shown = card->_idgroup;
    }
    if (shown.isEmpty())
        return;
    // From here on the card may go: a fetch processes events.
    if (Fetch && !Book.searchActive())
        Book.PopulateComputerList2_0(shown);
    PopulateScrollBoxComputer(shown);
    Book._lastSelectedGroupID = shown;
    w.scScrollBox_ComputerLIst->show();
}

void AddressBookCards::PopulateScrollBoxComputer(const QString& IdGroup) {
    const AddressBookPageWidgets& w = Book.widgets();
    QWidget* box = AddressBookPageWidgets::content(w.scScrollBox_ComputerLIst);
    CircledProgressBar* circle = w.scGPCircledProgressBar_SearchBoxComputerPB;
    const TRemoteComputerList2_0& computers = Book.FilteredComputer2_0;
    const int count = int(computers.size());
    circle->SetRange(0, count);
    circle->SetValue(0);
    w.scScrollBox_ComputerLIst->hide();
    ClearComputerFrames();
    Clear_ComputerDetails();
    w.scGPPanel_SearchBoxComputerPB->show();
    int first = Book._computerIndex;
    const int last = std::min<int>(Book._computerOffset, count - 1);
    if (count - 1 < first)
        first = 0;
    int top = 0;
    int placed = 0;
    const QString own = GV_IDRemote.get();
    try {
        if (first > 0)
            top = AddPagingFrame(box, QStringLiteral("Show previous items"), QStringLiteral("FR_LessItemComputers_00"), 0,
                                 TFrameMoreItems::kWidth, IdGroup)
                      ->height();
        for (int j = first; j <= last; ++j) {
            circle->SetValue(circle->Value() + 1);
            const TComputer2_0& computer = computers[size_t(j)];
            auto* card = new TFormComputerItem(box, {.idRemote = computer.id_remote,
                                                     .idComputer = computer.id_computer,
                                                     .idGroup = computer.id_group,
                                                     .macAddresses = computer.mac_address,
                                                     .ipaddressPublic = computer.ipaddress_public,
                                                     .ipaddressLan = computer.ipaddress_lan});
            SetElidedText(card->scGPLabel_IdRemote, FormatIDRemote(computer.id_remote));
            SetElidedText(card->scGPLabel_PcName,
                          computer.pc_name.isEmpty() ? QStringLiteral("<name not set>") : computer.pc_name);
            SetElidedText(card->scGPLabel_Organization, computer.organization_name);
            SetElidedText(card->scGPLabel_Description, computer.description, 2);
            card->setObjectName(QStringLiteral("FR_ComputerItem_") + QString::number(j));
            card->move((placed % 3) * TFormComputerItem::kWidth, (placed / 3) * TFormComputerItem::kHeight + top);
            const bool offline = computer.is_host_connected == 0 || computer.id_remote == own;
            if (offline) {
                card->SetStateColour(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
                card->scGPCharImage_State->setToolTip(LF_TradStr(QStringLiteral("not connected")));
                card->Connect1->setEnabled(false);
                // Waking needs an address to wake.
                card->Wakeonlan1->setEnabled(!computer.mac_address.trimmed().isEmpty());
            } else {
                QColor online(TFormComputerItem::kOnlineColour);
                online.setAlpha(TFormComputerItem::kOnlineOpacity);
                card->SetStateColour(online);
                card->scGPCharImage_State->setToolTip(LF_TradStr(QStringLiteral("connected")));
                card->Connect1->setEnabled(true);
                card->Wakeonlan1->setEnabled(false);
                card->OnDoubleClick = [this](TFormComputerItem& clicked) {
                    Later<TFormComputerItem>(&clicked, [this](TFormComputerItem& double_clicked) {
                        const QString id = double_clicked._guidRemote;
                        Window.with([&id](IAddressBookRole& window) { window.ConnectToAddressBookComputer(id); });
                    });
                };
                if (computer.service_remote == 1) {
                    card->SetStateColour(QApplication::palette().color(QPalette::Highlight));
                    card->scGPCharImage_State->setToolTip(LF_TradStr(QStringLiteral("connected as service (automatic start)")));
                }
            }
            card->scGPCharImage_Lock->setVisible(!computer.custom_password.isEmpty());
            QObject::connect(card->Connect1, &QAction::triggered, card, [this, id = computer.id_remote] {
                Window.with([&id](IAddressBookRole& window) {
                    window.ConnectToHost(id, QString(), QStringLiteral("0"), QString(), QString(), QString(), QString(), QString());
                });
            });
            QObject::connect(card->Wakeonlan1, &QAction::triggered, card, [this, card] { Wakeonlan1Click(*card); });
            card->OnClick = [this](TFormComputerItem& clicked) {
                Later<TFormComputerItem>(&clicked, [this](TFormComputerItem& selected) { ComputerFrameClick(selected.objectName()); });
            };
            card->show();
            ++placed;
        }
        const int rows = (placed + 2) / 3;
        int height = rows * TFormComputerItem::kHeight + top;
        if (last < count - 1)
            height += AddPagingFrame(box, QStringLiteral("Show more items"),
                                     QStringLiteral("FR_MoreItemComputers_") + QString::number(rows),
                                     TFormComputerItem::kHeight * rows + top, TFrameMoreItems::kWidth, IdGroup)
                          ->height();
        if (box->children().isEmpty() && !groupCards().isEmpty())
            AddEmptyText(box, QStringLiteral("Click on single group to view the related computers"),
                         QStringLiteral("TscGPLabel_NoComputerItem_"));
        box->resize(TFrameMoreItems::kWidth, std::max(height, 60));
    } catch (...) {
        DebugLog(QStringLiteral("[TPrimaryForm.PopulateScrollBoxComputer] - ") + CurrentExceptionText());
    }
    circle->SetValue(count);
    w.scGPPanel_SearchBoxComputerPB->hide();
    w.scScrollBox_ComputerLIst->show();
}

void AddressBookCards::ComputerFrameClick(const QString& FrameName) {
    QString idComputer, idGroup;
    for (TFormComputerItem* card : computerCards()) {
        const bool selected = card->objectName() == FrameName;
        card->SetSelected(selected);
        if (selected) {
            idComputer = card->_guidRemote;
            idGroup = card->_guidgroup;
        }
    }
    if (!idComputer.isEmpty() && !idGroup.isEmpty())
        ShowComputerDetails(idComputer, idGroup);
}

void AddressBookCards::ShowComputerDetails(const QString& IdComputer, const QString& IdGroup) {
    Clear_ComputerDetails();
    QWidget* panel = Book.widgets().scGPPanel_ComputerDetail;
    const QString own = GV_IDRemote.get();
    for (size_t i = 0; i < Book.FilteredComputer2_0.size(); ++i) {
        const TComputer2_0& computer = Book.FilteredComputer2_0[i];
        if (computer.id_computer != IdComputer || computer.id_group != IdGroup)
            continue;
        auto* details = new TFormComputerDetails(panel, computer.id_computer);
        details->setObjectName(QStringLiteral("FR_ComputerDetailsItem_") + QString::number(i));
        SetElidedText(details->scGPLabel_IdRemote, FormatIDRemote(computer.id_remote));
        SetElidedText(details->scGPLabel_NomeComputer, computer.name);
        SetElidedText(details->scGPLabel_WindowsName, QLatin1Char('(') + computer.pc_name + QLatin1Char(')'));
        SetElidedText(details->scGPLabel_GroupName, computer.organization_name);
        SetElidedText(details->scGPLabel_Description, computer.description, 3);
        SetElidedText(details->scGPLabel_IpAddress, computer.ipaddress_public);
        SetElidedText(details->scGPLabel_Version, QStringLiteral("Ver. ") + computer.version_remote);
        details->scGPLabel_LastConn->setText(LastConnectionText(computer.last_conn));
        SetElidedText(details->scGPLabel_OsVersion, computer.os_version_full);
        details->scGPLabel_IntestVersion->setText(GF_GetProgramName());
        details->scGPLabel_IntestLastConn->setText(LF_TradStr(QStringLiteral("Last connection")));
        details->scGPLabel_IntestOsVersion->setText(LF_TradStr(QStringLiteral("OS version")));
        details->scGPCharGlyphButton_Expand->setText(AddressBook::ExpandGlyph(Book.detailsExpanded()));
        details->scGPCharGlyphButton_Expand->show();
        details->scGPButton_Connect->show();
        details->scGPButton_Connect->setEnabled(computer.is_host_connected == 1 && computer.id_remote != own);
        QObject::connect(details->scGPButton_Connect, &QPushButton::clicked, details, [this, id = computer.id_computer] {
            Window.with([&id](IAddressBookRole& window) { window.ConnectToAddressBookComputer(id); });
        });
        QObject::connect(details->scGPCharGlyphButton_Expand, &QToolButton::clicked, details, [this] {
            Window.with([](IAddressBookRole& window) { window.ToggleComputerDetailsPanel(QStringLiteral("expand")); });
        });
        if (panel->layout())
            panel->layout()->addWidget(details);
        details->show();
    }
}

// Same public address and same LAN: the packet goes out here; else another computer of that
// network is asked to wake it.
void AddressBookCards::Wakeonlan1Click(const TFormComputerItem& Card) {
    const WakeOnLanTarget target{Card._ipaddress_public, Card._ipaddress_lan, Card._idRemote, Card._mac_addresses};
    Window.with([&](IAddressBookRole& window) { WakeOnLanHereOrThroughItsNetwork(window, Card.Wakeonlan1, target); });
}
