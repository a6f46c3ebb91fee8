#include "apps/inbox/inbox_window.h"

#include "foundation/language_lookup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

InboxWindow::InboxWindow(InboxWindowActions actions)
    : FActions(std::move(actions)),
      FTable(new QTableWidget(0, 3, this)),
      FConnect(new QPushButton(this)),
      FDelete(new QPushButton(this)),
      FDeleteAll(new QPushButton(this)) {
    setObjectName(QStringLiteral("InboxViewer"));
    FTable->setObjectName(QStringLiteral("InviteTable"));
    FConnect->setObjectName(QStringLiteral("ConnectButton"));
    FDelete->setObjectName(QStringLiteral("DeleteButton"));
    FDeleteAll->setObjectName(QStringLiteral("DeleteAllButton"));
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FDeleteAll);
    buttons->addStretch();
    buttons->addWidget(FDelete);
    buttons->addWidget(FConnect);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTable);
    layout->addLayout(buttons);
    resize(620, 360);

    connect(FConnect, &QPushButton::clicked, this, [this] {
        if (const InboxWords::Invite* invite = current(); invite && FActions.connect)
            FActions.connect(*invite);
    });
    connect(FDelete, &QPushButton::clicked, this, [this] {
        if (const InboxWords::Invite* invite = current(); invite && FActions.remove)
            FActions.remove(*invite);
    });
    connect(FDeleteAll, &QPushButton::clicked, this, [this] {
        if (!FInvites.empty() && FActions.removeAll)
            FActions.removeAll();
    });
    // The row the user selected, not the current one: the table makes its first row current by
    // itself when it takes the focus, and an invitation nobody chose must not be one click away.
    connect(FTable, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    retranslate();
    updateButtons();
}

void InboxWindow::showInvites(std::vector<InboxWords::Invite> invites) {
    FInvites = std::move(invites);
    FTable->setRowCount(int(FInvites.size()));
    for (int row = 0; row < int(FInvites.size()); ++row) {
        const InboxWords::Invite& invite = FInvites[std::size_t(row)];
        const QStringList cells{invite.remoteIdFrom, invite.note, invite.arrivalDate};
        for (int column = 0; column < cells.size(); ++column)
            FTable->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    updateButtons();
}

void InboxWindow::dropInvite(const QString& id) {
    std::vector<InboxWords::Invite> kept;
    for (const InboxWords::Invite& invite : FInvites)
        if (invite.id != id)
            kept.push_back(invite);
    showInvites(std::move(kept));
}

void InboxWindow::retranslate() {
    setWindowTitle(LF_TradStr(QStringLiteral("Invitations")));
    FTable->setHorizontalHeaderLabels({LF_TradStr(QStringLiteral("From")), LF_TradStr(QStringLiteral("Note")), LF_TradStr(QStringLiteral("Arrived"))});
    FConnect->setText(LF_TradStr(QStringLiteral("Connect")));
    FDelete->setText(LF_TradStr(QStringLiteral("Delete")));
    FDeleteAll->setText(LF_TradStr(QStringLiteral("Delete all")));
}

const InboxWords::Invite* InboxWindow::current() const {
    const QModelIndexList rows = FTable->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    return row >= 0 && row < int(FInvites.size()) ? &FInvites[std::size_t(row)] : nullptr;
}

void InboxWindow::updateButtons() {
    FConnect->setEnabled(current() != nullptr);
    FDelete->setEnabled(current() != nullptr);
    FDeleteAll->setEnabled(!FInvites.empty());
}
