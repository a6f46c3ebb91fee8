#pragma once
// The chat's window: a tab per room with its conversation, an entry line and a send button; a
// room's tab carries the number of its messages not seen yet. It paints and posts: what a message
// does is the owner's.

#include "apps/chat/chat_rooms.h"

#include <QWidget>
#include <functional>
#include <map>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

struct ChatWindowActions {
    // The user sent a text to the room of `peer`.
    std::function<void(const QString& peer, const QString& text)> send{};
    // The room of `peer` is in front of the user now.
    std::function<void(const QString& peer)> seen{};
};

class ChatWindow : public QWidget {
public:
    ChatWindow(const ChatRooms& rooms, ChatWindowActions actions);

    // Tabs follow the rooms: new rooms get a tab, closed rooms lose theirs, marks are renewed.
    void sync();
    // The room's conversation shows its latest line.
    void lineAdded(const QString& peer);
    // The window in front with that room's tab; with `activate`, with the keyboard too (the user
    // asked for it), else without taking the keyboard from what the user is doing.
    void showRoom(const QString& peer, bool activate);
    // Whether the user sees that room now.
    bool inView(const QString& peer) const;
    void retranslate();

private:
    struct Page {
        QWidget* page = nullptr;
        QPlainTextEdit* conversation = nullptr;
        QLineEdit* entry = nullptr;
    };
    Page makePage(const QString& peer);
    void showConversation(QPlainTextEdit* conversation, const QString& peer) const;
    QString currentPeer() const;
    static QString lineText(const ChatLine& line);
    static QString groupedId(const QString& peer);

    const ChatRooms& FRooms;
    ChatWindowActions FActions;
    QTabWidget* FTabs;
    std::map<QString, Page> FPages;
};
