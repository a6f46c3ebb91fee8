#pragma once
// The inbox viewer's window: the pending invitations (who sent it, its note, when it arrived) and
// what the user does with them: connect with one, delete one, delete all. It paints and posts;
// what a choice does is the owner's.

#include "apps/inbox/inbox_words.h"

#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

struct InboxWindowActions {
    std::function<void(const InboxWords::Invite& invite)> connect{};
    std::function<void(const InboxWords::Invite& invite)> remove{};
    std::function<void()> removeAll{};
};

class InboxWindow : public QWidget {
public:
    explicit InboxWindow(InboxWindowActions actions);

    // Shows these invitations, in their order, in place of the earlier ones.
    void showInvites(std::vector<InboxWords::Invite> invites);
    // Takes one invitation off the list (the user dealt with it).
    void dropInvite(const QString& id);
    void retranslate();

private:
    const InboxWords::Invite* current() const;
    void updateButtons();

    InboxWindowActions FActions;
    std::vector<InboxWords::Invite> FInvites;
    QTableWidget* FTable;
    QPushButton* FConnect;
    QPushButton* FDelete;
    QPushButton* FDeleteAll;
};
