#include "ui/history/connection_history.h"

#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "ui/addressbook/wake_on_lan_choice.h"
#include "ui/general_request.h"
#include "ui/history/history_card.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/toggle_switch.h"
#include "ui/list_row_images.h"
#include "ui/message_functions.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kHistoryColumns = 14;  // the caption and 13 sub-items
const char* const kHistoryHeaders[] = {"ID",        "Computer name", "Description",        "Organization", "Operating system",
                                       "Version",   "Public ip",     "Private Ip",         "Last inbound conn.",
                                       "isconn",    "alias",         "pc_name",            "remoteid"};
const int kHistoryWidths[] = {95, 130, 130, 120, 130, 70, 100, 100, 160};
constexpr int kCardsARow = 4;

QString TwoDigits(qint64 Value) { return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0')); }

QString RowSub(const QTreeWidgetItem& Row, int SubItem) { return Row.text(SubItem + 1); }

// The bytes as a bitmap; the reader's complaint when they are none.
QImage ReadHistoryScreenshot(const QByteArray& Bytes, QString& Error) {
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        Error = reader.errorString();
    return image;
}

}  // namespace

QString HistoryDurationText(qint64 Seconds) {
    int64_t hours = 0, minutes = 0, secs = 0;
    GF_SecondsToHMS(Seconds, hours, minutes, secs);
    if (hours >= 1)
        return TwoDigits(hours) + QLatin1Char(':') + TwoDigits(minutes) + QLatin1Char('.') + TwoDigits(secs) + QStringLiteral(" h");
    if (minutes >= 1)
        return TwoDigits(minutes) + QLatin1Char('.') + TwoDigits(secs) + QStringLiteral(" m");
    return TwoDigits(secs) + QStringLiteral(" s");
}

QString HistoryDisplayName(const QString& Alias, const QString& ComputerName, const QString& HostId) {
    if (!Alias.isEmpty())
        return QLatin1Char('@') + Alias;
    if (!ComputerName.isEmpty())
        return ComputerName;
    return FormatIDRemote(HostId);
}

QString HistoryConnectionTime(const QString& Stamp) {
    if (Stamp.size() < 12 || CompactToSeparatedDateTime(Stamp.left(12)).isEmpty())
        return {};
    return FormatCompactDateTime(Stamp);
}

bool HistoryHostOnline(const QStringList& OnlineList, const QString& HostId) {
    const QString id = RemoveBlanks(HostId);
    for (const QString& line : OnlineList) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator > 0 && line.left(separator).compare(id, Qt::CaseInsensitive) == 0)
            return line.mid(separator + 1) == QLatin1String("true");
    }
    return false;
}

ConnectionHistory::ConnectionHistory(QWidget* Page, MainFormHandle<IAddressBookRole> Window, ConnectionHistoryParts Parts)
    : QObject(Page), W(HistoryPageWidgets::build(Page)), Window(std::move(Window)), FParts(std::move(Parts)) {
    QTreeWidget* list = W.scListView_ListCrono;
    list->setColumnCount(kHistoryColumns);
    for (int c = 0; c < 9; ++c)
        list->setColumnWidth(c, kHistoryWidths[c]);
    for (int c = 9; c < kHistoryColumns; ++c)
        list->setColumnHidden(c, true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    FMenu = new QMenu(list);
    FMenu->setObjectName(QStringLiteral("PopupMenu_ListHistory"));
    const auto item = [this](const char* Name, const char* Caption) {
        QAction* action = FMenu->addAction(LF_TradStr(QLatin1String(Caption)));
        action->setObjectName(QLatin1String(Name));
        return action;
    };
    Connect1 = item("Connect1", "Connect");
    Connect2 = item("Connect2", "Set alias");
    Remove1 = item("Remove1", "Remove");
    Wakeonlan1 = item("Wakeonlan1", "Wake on lan");
    connect(Connect1, &QAction::triggered, this, [this] { Later([this] { Connect1Click(); }); });
    connect(Connect2, &QAction::triggered, this, [this] { Later([this] { Connect2Click(); }); });
    connect(Remove1, &QAction::triggered, this, [this] { Later([this] { Remove1Click(); }); });
    connect(Wakeonlan1, &QAction::triggered, this, [this] { Wakeonlan1Click(); });
    connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (PopupMenu_ListHistoryPopup())
            FMenu->popup(W.scListView_ListCrono->viewport()->mapToGlobal(At));
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { Later([this] { scListView_ListCronoDblClick(); }); });
    connect(W.scGPToggleSwitch_ListCrono, &QAbstractButton::toggled, this, [this] { scGPToggleSwitch_ListCronoChangeState(); });
    connect(W.scGPCharGlyphButton_UpdateHistory, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_UpdateHistoryClick(); });
    FormatListHeader();
}

void ConnectionHistory::Later(std::function<void()> Work) {
    QTimer::singleShot(0, this, std::move(Work));
}

QList<TFRHistoryWide*> ConnectionHistory::cards() const {
    return W.cardsContent()->findChildren<TFRHistoryWide*>(QString(), Qt::FindDirectChildrenOnly);
}

int ConnectionHistory::Limit() const { return GF_OperatorLoggedIn() ? kCardLimitOperator : kCardLimit; }

void ConnectionHistory::FormatListHeader() {
    // The hidden columns carry no caption: nobody reads one.
    QStringList captions;
    for (int c = 0; c < 9; ++c)
        captions << LF_TradStr(QLatin1String(kHistoryHeaders[c]));
    while (captions.size() < kHistoryColumns)
        captions << QString();
    W.scListView_ListCrono->setHeaderLabels(captions);
}

void ConnectionHistory::ClearHistoryFrames() {
    for (TFRHistoryWide* card : cards())
        delete card;
}

bool ConnectionHistory::Busy() {
    if (!FLoading)
        return false;
    FRefreshAfterLoad = true;
    return true;
}

void ConnectionHistory::LoadEnded() {
    FLoading = false;
    ++FLoadsDone;
    if (FRefreshAfterLoad) {
        FRefreshAfterLoad = false;
        Later([this] { scGPCharGlyphButton_UpdateHistoryClick(); });
    }
}

// Marks a load running, with the wait cursor and the online-state polling stopped; false while
// another load still runs.
bool ConnectionHistory::BeginLoad() {
    if (Busy())
        return false;
    FLoading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (GF_OperatorLoggedIn() && FParts.stopOnlineState)
        FParts.stopOnlineState();
    return true;
}

void ConnectionHistory::Load_History() {
    if (!BeginLoad())
        return;
    ClearHistoryFrames();
    QStringList hostIds;
    CircledProgressBar* circle = W.scGPCircledProgressBar_PBWorker;
    try {
        TDBUser* user = GV_UserDB.load();
        const std::vector<TDBUser::HistoryEntry> rows = user ? user->GetHistoryEntries(Limit(), false) : std::vector<TDBUser::HistoryEntry>{};
        circle->SetRange(0, int(rows.size()));
        circle->SetValue(0);
        W.scGPPanel_WorkerCirclePB->show();
        circle->show();
        for (size_t i = 0; i < rows.size(); ++i) {
            AddCard(rows[i], int(i));
            hostIds << RemoveBlanks(rows[i].Host_id);
            circle->SetValue(int(i) + 1);
            QCoreApplication::processEvents();
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.Load_History - Last Except] - Exception error raised, with message : ") +
                        CurrentExceptionText(),
                    false);
    }
    const int made = int(cards().size());
    W.cardsContent()->resize(kCardsARow * TFRHistoryWide::kWidth, ((made + kCardsARow - 1) / kCardsARow) * TFRHistoryWide::kHeight);
    QApplication::restoreOverrideCursor();
    circle->SetValue(std::numeric_limits<int>::max());
    circle->hide();
    W.scGPPanel_WorkerCirclePB->hide();
    if (GF_OperatorLoggedIn() && FParts.startOnlineState)
        FParts.startOnlineState(hostIds.join(QLatin1Char('|')));
    LoadEnded();
}

void ConnectionHistory::AddCard(const TDBUser::HistoryEntry& Entry, int Index) {
    auto* card = new TFRHistoryWide(W.cardsContent(), {Entry.Host_id, Entry.Alias, Entry.Host_computername,
                                                       Entry.Host_Companyorganization, Entry.mac_address, Entry.host_ip,
                                                       Entry.Host_lanip});
    card->setObjectName(QStringLiteral("FR_HistoryWide") + QString::number(Index));
    card->move((Index % kCardsARow) * TFRHistoryWide::kWidth, (Index / kCardsARow) * TFRHistoryWide::kHeight);
    card->scGPLabel_ID_White->setText(FormatIDRemote(Entry.Host_id));
    TFRHistoryWide::SetCutText(card->scGPLabel_LastConnDate, Entry.Host_computerdescr);
    TFRHistoryWide::SetCutText(card->scGPLabel_CompanyName,
                               HistoryDisplayName(Entry.Alias, Entry.Host_computername, Entry.Host_id));
    if (!Entry.Host_Companyorganization.isEmpty())
        TFRHistoryWide::SetCutText(card->scGPLabel_Organizations, Entry.Host_Companyorganization);
    QStringList about;
    for (QLabel* label : {card->scGPLabel_CompanyName, card->scGPLabel_Organizations, card->scGPLabel_LastConnDate})
        about << label->text();
    card->img_screenshot->setToolTip(LF_TradStrArgs(QStringLiteral("Click to connect to @1"), {about.join(QStringLiteral(" - "))}));
    const QString when = HistoryConnectionTime(Entry.last_connection_datetime);
    const QString duration = LF_TradStr(QStringLiteral("duration")) + QStringLiteral(": ") + HistoryDurationText(Entry.Last_connection_duration);
    card->scGPLabel_Duration->setText(when.isEmpty() ? duration : when + QStringLiteral(" - ") + duration);
    // A screenshot that cannot be read gets the placeholder like one of another size; the later
    // entries are still shown.
    if (Entry.screenshot.isEmpty()) {
        card->SetPlaceholder();
    } else {
        QString error;
        const QImage bitmap = ReadHistoryScreenshot(Entry.screenshot, error);
        if (bitmap.isNull())
            GF_WriteLog(QStringLiteral("[TPrimaryForm.Load_History - scrshot Except] - QImageReader error raised, with message : ") +
                            error,
                        false);
        card->SetScreenshot(bitmap);
    }
    card->OnPictureClick = [this](TFRHistoryWide& clicked) {
        if (!GF_OperatorLoggedIn() || clicked.online())
            Later([this, id = clicked._idRemote] { ConnectToHistoryHost(id); });
    };
    card->OnConnect = [this](TFRHistoryWide& chosen) { Later([this, id = chosen._idRemote] { ConnectToHistoryHost(id); }); };
    card->OnAlias = [this](TFRHistoryWide& chosen) {
        Later([this, id = chosen._idRemote, alias = chosen._alias, card = QPointer<TFRHistoryWide>(&chosen)] {
            AskAlias(id, alias, [this, id, card](const QString& NewAlias) {
                if (card) {
                    card->_alias = NewAlias;
                    card->scGPLabel_ID_White->setText(FormatIDRemote(id));
                }
                SaveHistoryAlias(id, NewAlias);
            });
        });
    };
    card->OnRemove = [this](TFRHistoryWide& chosen) {
        Later([this, id = chosen._idRemote, name = chosen._alias.isEmpty() ? chosen._pcname : chosen._alias] {
            RemoveHostFromHistory(id, name);
        });
    };
    card->OnWakeOnLan = [this](TFRHistoryWide& chosen) {
        const WakeOnLanTarget target{chosen._ipaddress_public, chosen._ipaddress_lan, chosen._idRemote, chosen._mac_addresses};
        Window.with([&](IAddressBookRole& window) { WakeOnLanHereOrThroughItsNetwork(window, chosen.wakeonlan, target); });
    };
    card->show();
}

void ConnectionHistory::Load_HistoryList() {
    if (!BeginLoad())
        return;
    QStringList hostIds;
    QTreeWidget* list = W.scListView_ListCrono;
    CircledProgressBar* circle = W.scGPCircledProgressBar_PBWorker;
    list->setUpdatesEnabled(false);
    list->clear();
    try {
        TDBUser* user = GV_UserDB.load();
        const std::vector<TDBUser::HistoryEntry> rows = user ? user->GetHistoryEntries(Limit(), true) : std::vector<TDBUser::HistoryEntry>{};
        circle->SetRange(0, int(rows.size()));
        circle->SetValue(0);
        W.scGPPanel_WorkerCirclePB->show();
        circle->show();
        for (const TDBUser::HistoryEntry& entry : rows) {
            auto* row = new QTreeWidgetItem(list);
            const QString when = HistoryConnectionTime(entry.last_connection_datetime);
            const QString duration = HistoryDurationText(entry.Last_connection_duration);
            const QString texts[] = {FormatIDRemote(entry.Host_id),
                                     HistoryDisplayName(entry.Alias, entry.Host_computername, entry.Host_id),
                                     entry.Host_computerdescr,
                                     entry.Host_Companyorganization,
                                     entry.Host_osversion,
                                     entry.Host_versionremote,
                                     entry.host_ip,
                                     entry.Host_lanip,
                                     when + QStringLiteral(" (") + duration + QLatin1Char(')'),
                                     QString(),
                                     entry.Alias,
                                     entry.Host_computername,
                                     entry.Host_id,
                                     entry.mac_address};
            for (int c = 0; c < kHistoryColumns; ++c)
                row->setText(c, texts[c]);
            hostIds << RemoveBlanks(entry.Host_id);
            circle->SetValue(circle->Value() + 1);
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.Load_HistoryList - Last Except] - Exception error raised, with message : ") +
                        CurrentExceptionText(),
                    false);
    }
    list->setUpdatesEnabled(true);
    if (FParts.onlineList)
        MarkRows(FParts.onlineList());
    QApplication::restoreOverrideCursor();
    circle->SetValue(std::numeric_limits<int>::max());
    circle->hide();
    W.scGPPanel_WorkerCirclePB->hide();
    if (GF_OperatorLoggedIn() && FParts.startOnlineState)
        FParts.startOnlineState(hostIds.join(QLatin1Char('|')));
    LoadEnded();
}

void ConnectionHistory::PopulateChrono(const QStringList& OnlineList) {
    if (OnlineList.isEmpty())
        return;
    const QList<TFRHistoryWide*> made = cards();
    for (auto card = made.rbegin(); card != made.rend(); ++card) {
        if ((*card)->_idRemote.isEmpty())
            continue;
        if (HistoryHostOnline(OnlineList, (*card)->_idRemote))
            (*card)->SetOnline();
        else
            (*card)->SetOffline();
    }
    MarkRows(OnlineList);
}

// Online rows: "1", image 14 and the window's text colour; the others "0", image 0 and grey.
void ConnectionHistory::MarkRows(const QStringList& OnlineList) {
    if (OnlineList.isEmpty())
        return;
    QTreeWidget* list = W.scListView_ListCrono;
    try {
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QTreeWidgetItem* row = list->topLevelItem(r);
            const bool online = HistoryHostOnline(OnlineList, RowSub(*row, siHostId));
            row->setText(siOnline + 1, online ? QStringLiteral("1") : QStringLiteral("0"));
            row->setIcon(0, online ? ListRowImage(14) : ListRowImage(0));
            const QBrush text = online ? QApplication::palette().brush(QPalette::WindowText) : QBrush(QColor(TFRHistoryWide::kOfflineText));
            for (int c = 0; c < kHistoryColumns; ++c)
                row->setForeground(c, text);
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.scListView_ListCronoDrawItemProp]: ") + CurrentExceptionText(), false);
    }
}

void ConnectionHistory::ShowCardView(int LeftMargin, int RightMargin) {
    W.scGPPanel_ScrollBox->layout()->setContentsMargins(LeftMargin, 0, RightMargin, 0);
    W.scListView_ListCrono->hide();
    Load_History();
    W.scScrollBox_History->show();
}

void ConnectionHistory::ShowListView(int LeftMargin, int RightMargin) {
    W.scGPPanel_ScrollBox->layout()->setContentsMargins(LeftMargin, 0, RightMargin, 0);
    W.scScrollBox_History->hide();
    Load_HistoryList();
    W.scListView_ListCrono->show();
}

void ConnectionHistory::scGPCharGlyphButton_UpdateHistoryClick() {
    if (Busy())
        return;
    W.scGPCharGlyphButton_UpdateHistory->setEnabled(false);
    W.scScrollBox_History->hide();
    if (FParts.askOnlineStates)
        FParts.askOnlineStates();
    try {
        if (W.scGPToggleSwitch_ListCrono->isChecked())
            ShowCardView(50, 0);
        else
            ShowListView(40, 40);
        if (FParts.historyButton)
            FParts.historyButton->setChecked(true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_UpdateHistoryClick] EX") + CurrentExceptionText(), true);
    }
    W.scGPCharGlyphButton_UpdateHistory->setEnabled(true);
}

// The choice is stored first: a refresh that fails keeps it.
void ConnectionHistory::scGPToggleSwitch_ListCronoChangeState() {
    const bool card = W.scGPToggleSwitch_ListCrono->isChecked();
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(QStringLiteral("ListCronoType"), card ? QStringLiteral("Card") : QStringLiteral("List"), card ? 1 : 0);
    try {
        scGPCharGlyphButton_UpdateHistoryClick();
    } catch (...) {
        LogCaughtException(QStringLiteral("TPrimaryForm.scGPToggleSwitch_ListCronoChangeState"));
    }
}

void ConnectionHistory::EnterPage() {
    FormatListHeader();
    TDBUser* user = GV_UserDB.load();
    const bool card = user && user->GetConfigValueN(QStringLiteral("ListCronoType")) == 1;
    if (W.scGPToggleSwitch_ListCrono->isChecked() != card) {
        W.scGPToggleSwitch_ListCrono->setChecked(card);
        return;
    }
    if (FFirstLoaded)
        return;
    if (FParts.askOnlineStates)
        FParts.askOnlineStates();
    if (card)
        ShowCardView(50, 0);
    else
        ShowListView(40, 30);
    if (FParts.historyButton)
        FParts.historyButton->setChecked(true);
    FFirstLoaded = true;
}

void ConnectionHistory::ConnectToHistoryHost(const QString& HostId) {
    Window.with([&HostId](IAddressBookRole& window) {
        const QString cached = window.GetLastHostPwd(HostId);
        window.ConnectToHost(HostId, cached, cached.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"),
                             QStringLiteral("TFRHistory"), QString(), QString(), QString(), QString());
    });
}

void ConnectionHistory::AskAlias(const QString& HostId, const QString& CurrentAlias,
                                 const std::function<void(const QString&)>& Store) {
    try {
        auto* dialog = new TFGeneralRequest(FParts.dialogOwner);
        const QPointer<TFGeneralRequest> shown(dialog);
        dialog->_isAliasName = true;
        dialog->SetPrompt(LF_TradStr(QStringLiteral("Insert alias for")) + QLatin1Char(' ') + FormatIDRemote(HostId));
        dialog->_value = CurrentAlias;
        dialog->exec();
        if (!shown)
            return;
        const QString alias = shown->_value;
        delete shown.data();
        Store(alias);
    } catch (...) {
        LogCaughtException(QStringLiteral("TPrimaryForm.AskAlias"));
    }
}

void ConnectionHistory::SaveHistoryAlias(const QString& Identifier, const QString& Alias) {
    if (Identifier.isEmpty())
        return;
    if (TDBUser* user = GV_UserDB.load())
        user->InsertAlias(Identifier, Alias);
}

void ConnectionHistory::RemoveHostFromHistory(const QString& Identifier, const QString& Name) {
    const QString grouped = FormatIDRemote(RemoveBlanks(Identifier));
    const QString shown = Name.isEmpty() ? grouped : Name + QStringLiteral(" (") + grouped + QLatin1Char(')');
    const QStringList arguments{shown};
    const bool yes = confirm ? confirm(QStringLiteral("Confirm"), QStringLiteral("Remove @1 from history ?"), arguments)
                             : MU_AskConfirm(QStringLiteral("Confirm"), QStringLiteral("Remove @1 from history ?"), arguments) == 1;
    if (!yes)
        return;
    if (TDBUser* user = GV_UserDB.load())
        user->DeleteHistoryRercordByID(RemoveBlanks(Identifier));
    scGPCharGlyphButton_UpdateHistoryClick();
}

QTreeWidgetItem* ConnectionHistory::SelectedRow() const {
    QTreeWidgetItem* row = W.scListView_ListCrono->currentItem();
    return row && row->isSelected() ? row : nullptr;
}

bool ConnectionHistory::PopupMenu_ListHistoryPopup() {
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return false;
    const bool online = RowSub(*row, siOnline) == QLatin1String("1");
    Connect1->setEnabled(online);
    Wakeonlan1->setEnabled(!online && !RowSub(*row, siMac).isEmpty());
    Connect2->setEnabled(true);
    Remove1->setEnabled(true);
    return true;
}

// The identifier as stored (sub-item 11): the password store and the connection take it without
// blanks.
void ConnectionHistory::Connect1Click() {
    QTreeWidgetItem* row = SelectedRow();
    if (row && RowSub(*row, siOnline) == QLatin1String("1"))
        ConnectToHistoryHost(RowSub(*row, siHostId));
}

void ConnectionHistory::scListView_ListCronoDblClick() { Connect1Click(); }

// The alias goes under the identifier as stored, the key the history joins its aliases on.
void ConnectionHistory::Connect2Click() {
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    const QString id = RowSub(*row, siHostId);
    AskAlias(id, RowSub(*row, siAlias), [this, id](const QString& Alias) {
        SaveHistoryAlias(id, Alias);
        scGPCharGlyphButton_UpdateHistoryClick();
    });
}

void ConnectionHistory::Remove1Click() {
    if (QTreeWidgetItem* row = SelectedRow())
        RemoveHostFromHistory(row->text(0), RowSub(*row, siName));
}

void ConnectionHistory::Wakeonlan1Click() {
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    const WakeOnLanTarget target{RowSub(*row, siPublicIp), RowSub(*row, siLanIp), row->text(0), RowSub(*row, siMac)};
    Window.with([&](IAddressBookRole& window) { WakeOnLanHereOrThroughItsNetwork(window, Wakeonlan1, target); });
}
