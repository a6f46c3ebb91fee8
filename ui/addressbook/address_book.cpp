#include "ui/addressbook/address_book.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/rest_thread.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/toggle_switch.h"
#include "ui/message_functions.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

namespace {

const QString kRequire2FA = QStringLiteral("Require2FA");
const QString kPagingBackground = QStringLiteral("scGPPanel_BackGround");
constexpr int kMinimumSearch = 3;

// Asked by a "Show more items" / "Show previous items" frame: the lists held are shown again.
bool PagingSender(const QString& Sender) {
    return Sender == kPagingBackground || Sender.contains(QLatin1String("More")) || Sender.contains(QLatin1String("Less"));
}

void Log(const QString& Text, bool Always) {
    if (Always || GV_DebugMode)
        GF_WriteLog(Text, Always);
}

template <class List, class Item>
void AppendTo(List& Whole, List& Shown, const std::vector<Item>& Found, CircledProgressBar* Circle) {
    for (const Item& item : Found) {
        Whole.push_back(item);
        Shown.push_back(item);
        Circle->SetValue(Circle->Value() + 1);
    }
}

}  // namespace

// What differs between the three fetches: the operation, the circle, the lists and the log texts.
struct AddressBook::Fetch {
    CT_TThreadOperation operation;
    QString tag;
    QString failure;          // + status code
    bool failureWithMessage;  // the failure line also carries the error message
    bool logSecondFactor;     // the second-factor and token lines are written
    QString exception;        // + message
    bool exceptionAlways;
    bool groupCircle;  // the group circle, set 0..100 before and to its maximum after
};

namespace {

const char* const kGroupsTag = "[TPrimaryForm.PopulateGroupList2_0]";
const char* const kComputersTag = "[TPrimaryForm.PopulateComputerList2_0]";
const char* const kFilteredTag = "[TPrimaryForm.PopulateFilteredComputerList2_0]";

// The page's design widths are scaled to the screen like the rest of the window.
int AddressBookScaledWidth(const QWidget* Panel, int Design) { return Design * Panel->logicalDpiX() / 96; }

}  // namespace

AddressBook::AddressBook(QWidget* Page, AddressBookParts Parts)
    : QObject(Page), W(AddressBookPageWidgets::build(Page)), FParts(std::move(Parts)) {
    _groupIndex = kFirstGroupWindow.start;
    _groupOffset = kFirstGroupWindow.end;
    _computerIndex = kFirstComputerWindow.start;
    _computerOffset = kFirstComputerWindow.end;
    SetDetailsWidth(W.scGPPanel_ComputersAndDetails, kComputersNarrow, false);
    SetDetailsWidth(W.scGPPanel_ComputerDetail, kDetailsNarrow, false);
    const auto start = [this](QObject* Sender) { StartLoadAddressBook(Sender->objectName()); };
    connect(W.scGPCharGlyphButton_RefreshAddressBook, &QToolButton::clicked, this,
            [this, start] { start(W.scGPCharGlyphButton_RefreshAddressBook); });
    connect(W.SearchBox_Computers, &QLineEdit::returnPressed, this, [this, start] { start(W.SearchBox_Computers); });
    connect(W.SearchBox_ComputersSearch, &QAction::triggered, this, [this, start] { start(W.SearchBox_Computers); });
}

// The window goes: its loaders stop; none of them can be inside a load now, since loads run on
// this thread.
AddressBook::~AddressBook() = default;

void AddressBook::Warn(const QString& Title, const QString& Text) {
    FParts.warn ? FParts.warn(Title, Text) : MU_ShowWarning(Title, Text);
}

bool AddressBook::addressBookLoadAsked() const { return THLoadAddressBook && THLoadAddressBook->Requested(); }
bool AddressBook::computersLoadAsked() const { return THLoadComputersInGroup && THLoadComputersInGroup->Requested(); }
bool AddressBook::pagingLoad() const { return PagingSender(FSender); }
bool AddressBook::searchActive() const { return W.SearchBox_Computers->text().length() >= kMinimumSearch; }

// A replaced loader may be the one whose load is running further up this very stack: it is told
// to stop and left to end by itself; the ones that have ended are joined here.
void AddressBook::Replace(std::unique_ptr<AddressBookLoaderThread>& Held, std::function<void()> Load) {
    std::erase_if(FReplaced, [](const std::unique_ptr<AddressBookLoaderThread>& thread) { return thread->Ended(); });
    if (Held) {
        Held->ClearRequest();
        Held->Stop();
        FReplaced.push_back(std::move(Held));
    }
    if (FParts.sideButton)
        FParts.sideButton->setChecked(true);
    Held = std::make_unique<AddressBookLoaderThread>(FParts.runOnMain, std::move(Load));
}

void AddressBook::StartLoadAddressBook(const QString& SenderName) {
    const qsizetype typed = W.SearchBox_Computers->text().length();
    if (typed > 0 && typed < kMinimumSearch) {
        Warn(QStringLiteral("Warning"), QStringLiteral("Enter three or more characters"));
        return;
    }
    if (SenderName != kPagingBackground) {
        _groupIndex = kFirstGroupWindow.start;
        _computerIndex = kFirstComputerWindow.start;
        _groupOffset = kFirstGroupWindow.end;
        _computerOffset = kFirstComputerWindow.end;
    }
    FSender = SenderName;
    Replace(THLoadAddressBook, [this] { LoadAddressBook(); });
    THLoadAddressBook->Request();
    _firstLoadedAddressBook = true;
}

void AddressBook::StartLoadComputersInGroup() {
    Replace(THLoadComputersInGroup, [this] { LoadComputersInGroup(); });
    THLoadComputersInGroup->Request();
}

void AddressBook::StopComputersLoader() {
    if (!THLoadComputersInGroup)
        return;
    THLoadComputersInGroup->ClearRequest();
    THLoadComputersInGroup->Stop();
    FReplaced.push_back(std::move(THLoadComputersInGroup));
}

void AddressBook::LoadOnFirstEntry() {
    _groupIndex = kFirstGroupWindow.start;
    _computerIndex = kFirstComputerWindow.start;
    _groupOffset = kFirstGroupWindow.end;
    _computerOffset = kFirstComputerWindow.end;
    FSender.clear();
    Replace(THLoadAddressBook, [this] { LoadAddressBook(); });
    THLoadAddressBook->Request();
    _firstLoadedAddressBook = true;
}

void AddressBook::MovePagingWindow(const QString& FrameName, CardWindow Shown) {
    const std::optional<PagingFrameKind> kind = PagingFrameKindOf(FrameName);
    if (!kind)
        return;
    const CardWindow moved = MovedCardWindow(*kind, Shown);
    if (MovesGroups(*kind)) {
        _groupIndex = moved.start;
        _groupOffset = moved.end;
        StartLoadAddressBook(kPagingBackground);
        return;
    }
    _computerIndex = moved.start;
    _computerOffset = moved.end;
    StartLoadComputersInGroup();
}

void AddressBook::LoadAddressBook() {
    ++FLoadsDone;
    for (QWidget* control : W.loadControls())
        control->setEnabled(false);
    try {
        W.scScrollBox_Groups->hide();
        W.scListView_Groups->hide();
        W.scGPPanel_SearchBoxGroupPB->show();
        W.scGPCircledProgressBar_SearchBoxGroupPB->show();
        const QString search = W.SearchBox_Computers->text();
        if (!PagingSender(FSender)) {
            if (search.length() >= kMinimumSearch)
                PopulateFilteredComputerList2_0(search);
            if (search.isEmpty())
                PopulateGroupList2_0();
        }
        auto* margins = static_cast<QVBoxLayout*>(W.scGPPanel_ListComputers->layout());
        if (W.scGPToggleSwitch_ListOrCard->isChecked()) {
            W.scListView_Groups->hide();
            W.scListView_Computers->hide();
            margins->setContentsMargins(0, 38, 0, 0);
            FParts.buildCardView ? FParts.buildCardView() : ShowCounts();
            W.scScrollBox_Groups->show();
            W.scScrollBox_ComputerLIst->show();
        } else {
            W.scScrollBox_Groups->hide();
            W.scScrollBox_ComputerLIst->hide();
            margins->setContentsMargins(0, 10, 0, 0);
            FParts.buildListView ? FParts.buildListView() : ShowCounts();
            W.scListView_Groups->show();
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHLoadAddressBook.LoadAddressBook] EX : ") + CurrentExceptionText(), true);
    }
    W.scScrollBox_Groups->setVisible(W.scGPToggleSwitch_ListOrCard->isChecked());
    if (THLoadAddressBook)
        THLoadAddressBook->ClearRequest();
    for (QWidget* control : W.loadControls())
        control->setEnabled(true);
    W.scGPPanel_SearchBoxGroupPB->hide();
    W.scGPCircledProgressBar_SearchBoxGroupPB->hide();
}

void AddressBook::LoadComputersInGroup() {
    ++FLoadsDone;
    try {
        W.scScrollBox_ComputerLIst->hide();
        FParts.reloadComputers ? FParts.reloadComputers() : ShowCounts();
    } catch (...) {
        Log(QStringLiteral("LoadComputersInGroup error raised, with message : ") + CurrentExceptionText(), false);
    }
    W.scScrollBox_ComputerLIst->show();
    if (THLoadComputersInGroup)
        THLoadComputersInGroup->ClearRequest();
}

// Until the views exist: one label per card box saying how many entries its list holds.
void AddressBook::ShowCounts() {
    const auto show = [](QScrollArea* box, const QString& text) {
        QWidget* content = AddressBookPageWidgets::content(box);
        auto* label = content->findChild<QLabel*>(QStringLiteral("CountLabel"));
        if (!label) {
            label = new QLabel(content);
            label->setObjectName(QStringLiteral("CountLabel"));
        }
        label->setText(text);
        label->adjustSize();
        content->adjustSize();
    };
    show(W.scScrollBox_Groups, QString::number(FilteredGruppi2_0.size()) + QStringLiteral(" groups"));
    show(W.scScrollBox_ComputerLIst, QString::number(FilteredComputer2_0.size()) + QStringLiteral(" computers"));
}

void AddressBook::PopulateGroupList2_0() {
    static const Fetch groups{.operation = oGetGroups,
                              .tag = QLatin1String(kGroupsTag),
                              .failure = QStringLiteral(" GetGroups fails with status code "),
                              .failureWithMessage = true,
                              .logSecondFactor = true,
                              .exception = QStringLiteral(" Error - "),
                              .exceptionAlways = true,
                              .groupCircle = true};
    RunFetch(groups, {});
}

void AddressBook::PopulateComputerList2_0(const QString& IdGroup) {
    static const Fetch computers{.operation = oGetComputersInGroup,
                                 .tag = QLatin1String(kComputersTag),
                                 .failure = QStringLiteral(" GetComputersInGroup fails with status code: "),
                                 .failureWithMessage = false,
                                 .logSecondFactor = true,
                                 .exception = QStringLiteral(" - error: "),
                                 .exceptionAlways = false,
                                 .groupCircle = false};
    RunFetch(computers, IdGroup);
}

void AddressBook::PopulateFilteredComputerList2_0(const QString& Filter) {
    static const Fetch filtered{.operation = oGetFilteredComputers,
                                .tag = QLatin1String(kFilteredTag),
                                .failure = QStringLiteral(" GetFilteredComputers fails with status code "),
                                .failureWithMessage = false,
                                .logSecondFactor = false,
                                .exception = QStringLiteral(" - "),
                                .exceptionAlways = true,
                                .groupCircle = true};
    RunFetch(filtered, Filter);
}

void AddressBook::RunFetch(const Fetch& Kind, const QString& Argument) {
    CircledProgressBar* circle =
        Kind.groupCircle ? W.scGPCircledProgressBar_SearchBoxGroupPB : W.scGPCircledProgressBar_SearchBoxComputerPB;
    const bool fillsGroups = Kind.operation != oGetComputersInGroup;
    const bool fillsComputers = Kind.operation != oGetGroups;
    // One repeat per kind of answer: a service that keeps asking for a code or keeps refusing
    // the token ends the fetch the second time.
    bool codeAsked = false;
    bool renewed = false;
    for (;;) {
        if (fillsGroups) {
            groups2_0.clear();
            FilteredGruppi2_0.clear();
        }
        if (fillsComputers) {
            computers2_0.clear();
            FilteredComputer2_0.clear();
        }
        bool repeat = false;
        try {
            TRestThread rest(Kind.operation);
            rest.setTempCurrentMA(TempCurrentMA());
            rest.set_OperatorInfo(GV_OperatorInfo.get());
            rest.SetTokenRestApiInfo(GV_TokenRestApiInfo.get());
            const bool online = !FParts.showNotConnected || !FParts.showNotConnected();
            rest.SetSearchonline(online ? 1 : 0);
            const bool ifNotInDefaultGroup = !FParts.showWithNoGroup || !FParts.showWithNoGroup();
            rest.SetSearchifnotindefgroup(ifNotInDefaultGroup ? 1 : 0);
            if (Kind.operation == oGetComputersInGroup)
                rest.SetIdGroup(Argument);
            if (Kind.operation == oGetFilteredComputers)
                rest.SetFilter(Argument);
            if (Kind.groupCircle) {
                circle->SetRange(0, 100);
                circle->SetValue(0);
            }
            rest.Start();
            circle->SetValue(circle->Value() + 1);
            rest.WaitWithoutBlockingApp();
            if (rest.get_result()) {
                if (Kind.groupCircle) {
                    const size_t found = rest.get_Groups2_0().value_or(std::vector<TGroup2_0>{}).size() +
                                         (fillsComputers ? rest.get_Computers2_0().value_or(std::vector<TComputer2_0>{}).size() : 0);
                    circle->SetRange(0, int(found));
                }
                if (fillsComputers && rest.get_Computers2_0())
                    AppendTo(computers2_0, FilteredComputer2_0, *rest.get_Computers2_0(), circle);
                if (fillsGroups && rest.get_Groups2_0())
                    AppendTo(groups2_0, FilteredGruppi2_0, *rest.get_Groups2_0(), circle);
            } else {
                Log(Kind.tag + Kind.failure + QString::number(rest.GetstatusCode()) +
                        (Kind.failureWithMessage ? QStringLiteral(" : ") + rest.get_msg_err() : QString()),
                    false);
                const auto storeToken = [&Kind] {
                    if (Kind.logSecondFactor)
                        Log(Kind.tag + QStringLiteral(" manageTokenForAddressBook "), false);
                    const CT_TTokenRestApiInfo token = GV_TokenRestApiInfo.get();
                    MAF_manageTokenForAddressBook(token.sToken, token.iToken_expires, GV_OperatorInfo.get(), true);
                };
                if (rest.get_msg_err() == kRequire2FA) {
                    if (codeAsked) {
                        Log(Kind.tag + QStringLiteral(" Require2FA again after a verification code: given up"), true);
                    } else {
                        codeAsked = true;
                        if (Kind.logSecondFactor)
                            Log(Kind.tag + QStringLiteral(" GetGroups manage2FAForAddressBook "), false);
                        if (MAF_Manage2FAForAddressBook(rest.CookieNameRT(), rest.CookieValueRT())) {
                            storeToken();
                            repeat = true;
                        }
                    }
                } else if (rest.GetstatusCode() == 401) {
                    if (renewed) {
                        Log(Kind.tag + QStringLiteral(" 401 again after a renewed token: given up"), true);
                    } else {
                        renewed = true;
                        Log(Kind.tag + QStringLiteral(" MAF_RenewToken "), false);
                        if (MAF_RenewToken()) {
                            storeToken();
                            repeat = true;
                        }
                    }
                }
            }
        } catch (...) {
            Log(Kind.tag + Kind.exception + CurrentExceptionText(), Kind.exceptionAlways);
            repeat = false;
        }
        if (Kind.groupCircle)
            circle->SetValue(std::numeric_limits<int>::max());  // clamped: the maximum
        if (!repeat)
            return;
    }
}

bool AddressBook::detailsExpanded() const { return W.scGPPanel_ComputerDetail->property("Tag").toInt() == 1; }

void AddressBook::SetDetailsWidth(QWidget* Panel, int Design, bool Wide) {
    Panel->setFixedWidth(AddressBookScaledWidth(Panel, Design));
    Panel->setProperty("Tag", Wide ? 1 : 0);
    for (QToolButton* expand : W.scGPPanel_ComputerDetail->findChildren<QToolButton*>(QStringLiteral("scGPCharGlyphButton_Expand")))
        expand->setText(ExpandGlyph(Wide));
    for (QWidget* view : {static_cast<QWidget*>(W.scGPButton_List), static_cast<QWidget*>(W.scGPToggleSwitch_ListOrCard),
                          static_cast<QWidget*>(W.scGPButton_Card)}) {
        view->setEnabled(!Wide);
        view->setVisible(!Wide);
    }
}

QString AddressBook::ExpandGlyph(bool Wide) { return QString(Wide ? QChar(0x276E) : QChar(0x276F)); }

// Each panel of the pair in turn, the computers first: a toggle narrows an expanded panel and
// widens a narrow one; "scrollbody" only narrows.
void AddressBook::ToggleComputerDetailsPanel(const QString& PanelName) {
    const bool collapseOnly = PanelName == QLatin1String("scrollbody");
    const struct {
        QWidget* panel;
        int narrow, wide;
    } pair[] = {{W.scGPPanel_ComputersAndDetails, kComputersNarrow, kComputersWide},
                {W.scGPPanel_ComputerDetail, kDetailsNarrow, kDetailsWide}};
    for (const auto& p : pair) {
        if (p.panel->property("Tag").toInt() == 1)
            SetDetailsWidth(p.panel, p.narrow, false);
        else if (!collapseOnly)
            SetDetailsWidth(p.panel, p.wide, true);
    }
}
