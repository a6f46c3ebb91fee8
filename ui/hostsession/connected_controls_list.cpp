#include "ui/hostsession/connected_controls_list.h"

#include "companions/chat_messages.h"
#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "platform/clock.h"
#include "ui/hostsession/last_conn_item.h"
#include "ui/message_functions.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

namespace {

constexpr int kItemBottomMargin = 4;
constexpr int kAnswerYes = 1;

QString ItemCaption(const IControlPC& control, const QString& groupedId) {
    const QString organisation = control.GetOrganizzation();
    return groupedId + QStringLiteral(" - ") + (organisation.isEmpty() ? control.GetComputer_name() : organisation);
}

}  // namespace

ConnectedControlsList::ConnectedControlsList(ConnectedControlsListParts parts)
    : FParts(std::move(parts)) {
    FScrollBox = FParts.scrollBox;
    FMenu = new QMenu(FScrollBox);
    FMenu->setObjectName(QStringLiteral("PopListControl"));
    QAction* chat = FMenu->addAction(QStringLiteral("Open Chat"));
    chat->setObjectName(QStringLiteral("Chat1"));
    QAction* close = FMenu->addAction(QStringLiteral("Close Connection"));
    close->setObjectName(QStringLiteral("CloseConnection1"));
    connect(chat, &QAction::triggered, this, [this] { Chat1Click(); });
    connect(close, &QAction::triggered, this, [this] { CloseConnection1Click(); });
    connect(FScrollBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FMenu->popup(FScrollBox->mapToGlobal(at)); });
}

bool ConnectedControlsList::Showing() const {
    if (FParts.windowShowing)
        return FParts.windowShowing();
    return FScrollBox->window()->isVisible();
}

void ConnectedControlsList::AttachMenu(bool attached) {
    FMenuAttached = attached;
    FScrollBox->setContextMenuPolicy(attached ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

QList<TFormLastConnItem*> ConnectedControlsList::items() const {
    QList<TFormLastConnItem*> found;
    if (!_flowPanelControlConnected)
        return found;
    for (QObject* child : _flowPanelControlConnected->children())
        if (auto* item = dynamic_cast<TFormLastConnItem*>(child))
            found << item;
    return found;
}

void ConnectedControlsList::AddControlsToVisibleList() {
    if (!Showing())
        return;
    if (!_flowPanelControlConnected) {
        _flowPanelControlConnected = new QWidget();
        _flowPanelControlConnected->setObjectName(QStringLiteral("FlowPanelControlConnected"));
        auto* layout = new QVBoxLayout(_flowPanelControlConnected);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
        FScrollBox->setWidget(_flowPanelControlConnected);
    }
    const std::vector<IControlPCPtr> controls = FParts.links.controls ? FParts.links.controls() : std::vector<IControlPCPtr>{};
    for (const IControlPCPtr& control : controls)
        if (control && control->GetStatus_on_interface() == TControlStatusOnInterface::SCConnected)
            AddItem(control);
}

void ConnectedControlsList::AddItem(const IControlPCPtr& control) {
    const QString groupedId = FormatIDRemote(control->GetIdRemote());
    auto* item = new TFormLastConnItem(_flowPanelControlConnected, FParts.window, groupedId);
    item->setObjectName(QStringLiteral("FR_LastConnControlItem_") + control->GetIdRemote());
    item->scGPLabel_IdRemote->setText(ItemCaption(*control, groupedId));
    item->scGPLabel_LastConnDate->setText(Clock::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    item->setContentsMargins(0, 0, 0, kItemBottomMargin);
    item->setFixedHeight(TFormLastConnItem::kHeight + kItemBottomMargin);
    item->OnItemMouseDown = [this](TFormLastConnItem& pressed) { Select(pressed); };
    item->OnItemMouseEnter = [](TFormLastConnItem& over) { over.SetColorOver(true); };
    item->OnItemMouseLeave = [](TFormLastConnItem& over) { over.SetColorOver(false); };
    auto* layout = static_cast<QVBoxLayout*>(_flowPanelControlConnected->layout());
    layout->insertWidget(layout->count() - 1, item);  // above the closing stretch: aligned to the top
    item->show();
    control->SetStatus_on_interface(TControlStatusOnInterface::SCDisplayed);
}

void ConnectedControlsList::Select(TFormLastConnItem& item) {
    _idControlSelectedinList = item._idhost;
    for (TFormLastConnItem* other : items())
        other->SetColorOver(other == &item);
}

void ConnectedControlsList::DeleteControlFromListBox(const QString& id) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, id] { DeleteControlFromListBox(id); }, Qt::QueuedConnection);
        return;
    }
    try {
        if (!id.isEmpty()) {
            GF_WriteLog(QStringLiteral("[DeleteControlFromListBox] ") + id, true);
            const QList<TFormLastConnItem*> shown = items();
            for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
                if (RemoveBlanks((*it)->_idhost) != id)
                    continue;
                delete *it;
                break;
            }
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[DeleteControlFromListBox] EX ") + CurrentExceptionText(), true);
    }
    GF_CloseChatRoom(id);
}

void ConnectedControlsList::Chat1Click() {
    const QString id = RemoveBlanks(_idControlSelectedinList);
    if (id.isEmpty() || !FParts.links.findControl)
        return;
    const IControlPCPtr control = FParts.links.findControl(id);
    if (!control)
        return;
    const QString device = control->GetDevice();
    // The chat program holds rooms only for computers.
    if (device == QLatin1String("PC") || device == QLatin1String("MAC"))
        GF_OpenChat(id);
}

void ConnectedControlsList::CloseConnection1Click() {
    const QString id = RemoveBlanks(_idControlSelectedinList);
    _idControlSelectedinList.clear();
    if (id.isEmpty())
        return;
    const QString title = QStringLiteral("Control disconnect");
    const QString text = QStringLiteral("Are you sure you want to close the incoming connection by @1 ?");
    const bool yes = FParts.ask ? FParts.ask(title, QString(text).replace(QStringLiteral("@1"), FormatIDRemote(id)))
                                : MU_AskConfirm(title, text, {FormatIDRemote(id)}) == kAnswerYes;
    if (yes && FParts.disconnect)
        FParts.disconnect(id);
}
