#pragma once
// One file list a peer sent (the packet after its tag and list-type bytes), read and acted on as
// one unit off the thread that delivered it: listings and removed items go to the viewer of that
// peer, delete lists are carried out and answered with the removed items ('D'), lists of files to
// fetch go to the file transfer.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

class IDesktopControl;

struct TReceivedFileList {
    QString idPeer;
    QString device;  // "PC" or "MAC"; any other device: nothing is done
    QChar TypeList;  // 'L', 'R', 'D' or 'S'; any other type: nothing is done
    QByteArray Data;
};

// The fetch step's own route: the lines of an 'S' list, in the PC reading, to the file
// transfer (which takes files only into folders this side asked for).
using TFetchListRoute = std::function<void(const QStringList& Lines)>;

void HandleReceivedFileList(IDesktopControl& Control, const TReceivedFileList& List, const TFetchListRoute& Fetch);
