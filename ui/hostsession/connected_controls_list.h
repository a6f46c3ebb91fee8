#pragma once
// The home page's list of the controllers connected to this host: one TFormLastConnItem per
// displayed controller inside the scroll box "scScrollBox_LastInboundConnList", the selection
// (the grouped ID of the item last pressed), and the list's context menu "Open Chat" /
// "Close Connection". Items are made only while the window shows; a controller that arrived while
// it was hidden gets its item at the next show.
//
// Threads: main thread; DeleteControlFromListBox may be called from any thread (queued).

#include "ui/hostsession/host_session_links.h"

#include <QObject>
#include <QString>
#include <functional>

class IRemoteMainForm;
class QMenu;
class QScrollArea;
class QWidget;
class TFormLastConnItem;

struct ConnectedControlsListParts {
    QScrollArea* scrollBox = nullptr;     // required: the home page's list the items go into
    IRemoteMainForm* window = nullptr;    // handed to the items
    HostSessionLinks links{};             // the controller registry
    std::function<bool()> windowShowing{};  // empty: the home page's window is visible
    // The question "Control disconnect": true for Yes. Empty: MU_AskConfirm.
    std::function<bool(const QString& title, const QString& text)> ask{};
    // DisconnectControl with toDisconnect.
    std::function<void(const QString& id)> disconnect{};
};

class ConnectedControlsList final : public QObject {
public:
    explicit ConnectedControlsList(ConnectedControlsListParts parts);

    // An item for each controller of a registry snapshot still shown as connected; nothing while
    // the window is hidden.
    void AddControlsToVisibleList();
    // The controller's item freed (the last one of that ID, when any) and its chat room closed,
    // also when no item matched.
    void DeleteControlFromListBox(const QString& id);
    // PopListControl attached to the scroll box, or taken away.
    void AttachMenu(bool attached);
    bool MenuAttached() const { return FMenuAttached; }

    // The menu's items.
    void Chat1Click();
    void CloseConnection1Click();

    QString selectedId() const { return _idControlSelectedinList; }
    QScrollArea* scrollBox() const { return FScrollBox; }
    // The flow panel; null until the first item is made.
    QWidget* flowPanel() const { return _flowPanelControlConnected; }
    // The items in the order they are shown.
    QList<TFormLastConnItem*> items() const;
    QMenu* PopListControl() const { return FMenu; }

private:
    void AddItem(const IControlPCPtr& control);
    void Select(TFormLastConnItem& item);
    bool Showing() const;

    ConnectedControlsListParts FParts;
    QScrollArea* FScrollBox;
    QWidget* _flowPanelControlConnected = nullptr;
    QMenu* FMenu;
    bool FMenuAttached = false;
    QString _idControlSelectedinList;
};
