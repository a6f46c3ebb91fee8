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
#include <memory>

#include "transport/transfer_session.h"

class IPeer;
class IWinViewer;

struct TReceivedFileList {
    QString idPeer;
    QString device;  // "PC" or "MAC"; any other device: nothing is done
    QChar TypeList;  // 'L', 'R', 'D' or 'S'; any other type: nothing is done
    QByteArray Data;
};

// What the steps use of the session, handed in by their owner (the files service).
struct TFileListSession {
    // The viewer of a host; null for none.
    std::function<std::shared_ptr<IWinViewer>(const QString& idPeer)> Viewer;
    // The client's peer of that id; null for one it does not hold.
    std::function<std::shared_ptr<IPeer>(const QString& idPeer)> Peer;
    std::function<void(const QString& Line, bool Error)> Log;
    // A file-list packet through the guarded send (secure_pack_send.h).
    std::function<void(const QString& idPeer, TPackType SendType, const QByteArray& Packet)> SendPacket;
    // The lines of an 'S' list, in the PC reading, to the file transfer (which takes files only
    // into folders this side asked for).
    std::function<void(const QString& idPeer, const QStringList& Lines)> Fetch;
};

void HandleReceivedFileList(const TFileListSession& Session, const TReceivedFileList& List);
