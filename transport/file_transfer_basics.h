#pragma once
// What the file-transfer engine's parts (chunk requests, chunk reception, completion) need of the
// engine's lists, peers and log, handed to them when the engine makes them: a part holds these
// calls, never the engine itself. Every call may be made from any thread.

#include "transport/file_control.h"
#include "transport/file_transfer_types.h"
#include "transport/peer_command.h"

#include <QString>
#include <functional>
#include <memory>

class IPeer;

struct FileTransferBasics {
    // A line of the transfer log (errors always, the others in debug mode).
    std::function<void(const QString& msg, bool Error)> WriteLog;
    // The record of a running transfer in that list, or none.
    std::function<IFileControlPtr(TransferList ListType, const QString& idFile)> TryGetFileInfo;
    // The command to that peer, in the form the peer takes; false when it was not sent.
    std::function<bool(const QString& idPeer, const PeerCommand& command)> Send;
    // The peer, or none once it is gone.
    std::function<std::shared_ptr<IPeer>(const QString& idPeer)> FindPeer;
    // The file leaves its list with that status and its final event (a second time finds nothing).
    std::function<void(const QString& idFile, TZRTCFileTrasnferStatus status, TransferList ListType,
                       TransferCaller Caller)>
        DeleteFileFromList;
};
