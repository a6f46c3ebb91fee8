#include "apps/chat/chat_window.h"

#include "foundation/language_lookup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ChatWindow::ChatWindow(const ChatRooms& rooms, ChatWindowActions actions)
    : FRooms(rooms), FActions(std::move(actions)), FTabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("ChatWindow"));
    FTabs->setObjectName(QStringLiteral("ChatRooms"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabs);
    resize(520, 420);
    connect(FTabs, &QTabWidget::currentChanged, this, [this] {
        if (const QString peer = currentPeer(); !peer.isEmpty() && isVisible() && FActions.seen)
            FActions.seen(peer);
    });
    retranslate();
}

ChatWindow::Page ChatWindow::makePage(const QString& peer) {
    Page page;
    page.page = new QWidget;
    page.page->setObjectName(QStringLiteral("Room_") + peer);
    page.page->setProperty("peer", peer);
    page.conversation = new QPlainTextEdit(page.page);
    page.conversation->setObjectName(QStringLiteral("Conversation"));
    page.conversation->setReadOnly(true);
    page.conversation->setMaximumBlockCount(int(ChatRooms::kMaxLines));
    page.entry = new QLineEdit(page.page);
    page.entry->setObjectName(QStringLiteral("EntryLine"));
    page.entry->setMaxLength(int(ChatWords::kMaxTextUnits));
    auto* send = new QPushButton(LF_TradStr(QStringLiteral("Send")), page.page);
    send->setObjectName(QStringLiteral("SendButton"));
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(page.entry);
    entryRow->addWidget(send);
    auto* layout = new QVBoxLayout(page.page);
    layout->addWidget(page.conversation);
    layout->addLayout(entryRow);
    QLineEdit* entry = page.entry;
    const auto post = [this, peer, entry] {
        const QString text = entry->text();
        if (text.trimmed().isEmpty())
            return;
        entry->clear();
        if (FActions.send)
            FActions.send(peer, text);
    };
    connect(send, &QPushButton::clicked, page.page, post);
    connect(page.entry, &QLineEdit::returnPressed, page.page, post);
    showConversation(page.conversation, peer);
    return page;
}

void ChatWindow::showConversation(QPlainTextEdit* conversation, const QString& peer) const {
    conversation->clear();
    if (const ChatRoom* room = FRooms.room(peer))
        for (const ChatLine& line : room->lines)
            conversation->appendPlainText(lineText(line));
}

void ChatWindow::sync() {
    for (auto it = FPages.begin(); it != FPages.end();) {
        if (FRooms.room(it->first)) {
            ++it;
            continue;
        }
        FTabs->removeTab(FTabs->indexOf(it->second.page));
        it->second.page->deleteLater();
        it = FPages.erase(it);
    }
    for (const auto& [peer, room] : FRooms.all()) {
        if (!FPages.count(peer)) {
            const Page page = makePage(peer);
            FPages.emplace(peer, page);
            FTabs->addTab(page.page, QString());
        }
        const QString title = room.unread > 0 ? QStringLiteral("%1 (%2)").arg(groupedId(peer)).arg(room.unread)
                                              : groupedId(peer);
        FTabs->setTabText(FTabs->indexOf(FPages.at(peer).page), title);
    }
}

void ChatWindow::lineAdded(const QString& peer) {
    const ChatRoom* room = FRooms.room(peer);
    const auto page = FPages.find(peer);
    if (!room || room->lines.empty() || page == FPages.end())
        return;
    page->second.conversation->appendPlainText(lineText(room->lines.back()));
}

void ChatWindow::showRoom(const QString& peer, bool activate) {
    sync();
    if (const auto page = FPages.find(peer); page != FPages.end())
        FTabs->setCurrentWidget(page->second.page);
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    show();
    raise();
    if (activate)
        activateWindow();
    if (FActions.seen && FPages.count(peer))
        FActions.seen(peer);
}

bool ChatWindow::inView(const QString& peer) const { return isVisible() && currentPeer() == peer; }

void ChatWindow::retranslate() {
    setWindowTitle(LF_TradStr(QStringLiteral("Chat")));
    // The conversation too: this side's lines are headed by a word of the language.
    for (const auto& [peer, page] : FPages) {
        if (auto* send = page.page->findChild<QPushButton*>(QStringLiteral("SendButton")))
            send->setText(LF_TradStr(QStringLiteral("Send")));
        showConversation(page.conversation, peer);
    }
}

QString ChatWindow::currentPeer() const {
    const QWidget* page = FTabs->currentWidget();
    return page ? page->property("peer").toString() : QString();
}

QString ChatWindow::lineText(const ChatLine& line) {
    const QString who = line.own ? LF_TradStr(QStringLiteral("Me")) : groupedId(line.sender);
    return line.time.isEmpty() ? who + QStringLiteral(": ") + line.text
                               : QStringLiteral("[%1] %2: %3").arg(line.time, who, line.text);
}

// An identifier as users read it: three groups of three digits.
QString ChatWindow::groupedId(const QString& peer) {
    if (peer.size() != 9)
        return peer;
    return peer.left(3) + QLatin1Char(' ') + peer.mid(3, 3) + QLatin1Char(' ') + peer.mid(6);
}
