#pragma once
// The home page's ID box shortcuts: Enter released in it connects to what it holds, Ctrl+I offers
// the host in it an invitation to connect back, and its right button shows the connection
// history. (Enter in the password box and "CONNECT" belong to the window's connect button.)
//
// Threads: main thread.

#include <QObject>
#include <functional>

class QAction;
class QLineEdit;

struct ConnectPanelActions {
    std::function<void()> connectToHost;    // required
    std::function<void()> offerInvitation;  // required
    std::function<void()> showHistory;      // required
};

class ConnectPanelKeys : public QObject {
public:
    ConnectPanelKeys(QLineEdit* IdBox, ConnectPanelActions Actions, QObject* Parent);
    // The box's right button.
    QAction* historyButton() const { return FHistory; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    ConnectPanelActions FActions;
    QAction* FHistory;
};
