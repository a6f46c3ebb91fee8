#pragma once
// The session's files, on both sides: the remote file manager (a host's listings, renames,
// deletions and new folders for a controller; a controller's requests to its host and the host's
// replies shown on the viewer of that host), the file lists a peer sends, and the session's side
// of the file-transfer engine (transfer_engine_link.h). Paths arrive in the Windows shape and are
// translated here; one that names no place on this host changes nothing. Trust: a controlling
// peer without the file right, or one that only watches, changes nothing and gets no listing
// (remote_file_access.h); lists of files to fetch go to the file transfer, which takes files only
// into folders this side asked for.
//
// Executors: the chunk packets of newer peers are written on the service's one sequenced executor,
// in arrival order. The file lists a peer sends run on the service's task group, off the thread
// that delivered them, a few per peer at a time and a bounded number waiting
// (file_list_task_queue.h): one peer's flood, or its long deletion, never holds up another peer's
// lists, which one sequenced executor would. Everything else runs on its caller's thread, as the
// screen service does: the program and the file-transfer engine expect the answer (a listing
// sent, a chunk written) before the call returns; a word a peer sends runs on its dispatch thread,
// as the router's handlers do. The service's destruction stops and waits for both.

#include "desktopcontrol/files/file_list_task_queue.h"
#include "desktopcontrol/files/host_file_manager.h"
#include "desktopcontrol/files/received_file_list.h"
#include "desktopcontrol/files/transfer_engine_link.h"
#include "desktopcontrol/session/session_parts.h"
#include "platform/sequenced_executor.h"
#include "platform/task_group.h"
#include "transport/protocol/peer_messages.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class IPeer;
class IWinViewer;

class FilesService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    // What the service needs of the rest of the session, given by its owner.
    struct TWiring {
        // The viewer of a host (controller side); null for none.
        std::function<std::shared_ptr<IWinViewer>(const QString& idHost)> Viewer;
        // Whether the session asked its workers to stop (the screen service's stop flag): a
        // listing waiting for its peer's channel gives up.
        std::function<bool()> Stopping;
        // The file transfer's dispatcher over the session, for one use (transfer_engine_link.h).
        TransferEngineLink::TWithDispatcher WithDispatcher;
    };

    FilesService(SessionParts Parts, TWiring Wiring);
    // Close().
    ~FilesService();
    FilesService(const FilesService&) = delete;
    FilesService& operator=(const FilesService&) = delete;

    // --- Host side: a controller's file manager (host_file_manager.h) ------------------------------
    HostFileManager& Host() { return FHost; }

    // --- Controller side: requests to a host and its replies on the host's viewer --------------
    void RequestListing(const QString& idHost, const QString& Folder);
    void RequestRename(const QString& idHost, const QString& OldName, const QString& NewName);
    void RequestDelete(const QString& idHost, const QString& FilePath);
    // A delete list as a file-list packet ('R'), of the other form with OOForm.
    void RequestDeleteList(const QString& idHost, const QStringList& Names, bool OOForm);
    void RequestMakeFolder(const QString& idHost, const QString& Dir);
    void ShowRemoved(const QString& idHost, const QString& FileName);
    // FileList: the removed names, '<'-separated.
    void ShowRemovedList(const QString& idHost, const QString& FileList);
    void ShowCreated(const QString& idHost, const QString& DirName);
    void ShowDropPath(const QString& idPeer, const QString& DropPath);
    // The host's replies as words ("|FDeleted|", "|FsDeleted|", "|DCreated|", "|DropPath|"), on
    // the viewer of the sender; nothing without one.
    void FolderDeletedTold(const QString& idHost, const peer_message::FolderDeleted& Message);
    void FilesDeletedTold(const QString& idHost, const peer_message::FilesDeleted& Message);
    void FolderCreatedTold(const QString& idHost, const peer_message::FolderCreated& Message);
    // Nothing either for a host the client no longer holds.
    void DropPathTold(const QString& idHost, const peer_message::DropFolder& Message);

    // --- File lists a peer sends (received_file_list.h) ----------------------------------------
    // A PC-form list of TypeList: 'L' a listing, 'R' a delete list, 'D' removed items, 'S' files
    // to fetch. The peer's dispatch thread; the list is handled on the service's tasks.
    void Received(const TPeerRef& Sender, QChar TypeList, const QByteArray& Data);
    // A list in the form of the sender's device.
    void ReceivedOO(const TPeerRef& Sender, QChar TypeList, const QByteArray& Data);
    // Lists of idPeer waiting or being handled now.
    int PendingLists(const QString& idPeer) const { return FLists.Pending(idPeer); }

    // --- The file-transfer engine ----------------------------------------------------------------
    TransferEngineLink& Transfers() { return FTransfers; }
    // A chunk packet of a peer (the peer's dispatch thread): a newer PC peer's (full version above
    // 40301001) is queued on the executor and written there in arrival order; an older peer's is
    // written at once, or on a task of the service when it arrives on the main thread.
    void ChunkPacketReceived(const TPeerRef& Sender, const QByteArray& Data);
    // The packet to the file transfer's dispatcher; without an engine a malformed packet is still
    // logged, a sound one dropped. Nothing for no peer.
    void WriteChunk(const TPeerRef& Peer, const QByteArray& Data);
    // Whether the last chunk packet came from a newer peer (and was queued).
    bool NewProcedure() const { return FNewProcedure.load(); }

    // The session's end: packets and lists waiting are dropped, the one being written and the
    // lists being handled waited for. Any thread.
    void Close();

private:
    void Log(const QString& Line, bool Error = false) const;
    bool SendText(const char* Operation, const QString& idPeer, const QString& Text) const;
    // A list handed to the service's tasks; the first refusal of a burst is logged, then one a
    // thousand.
    void HandOn(const TPeerRef& Sender, QChar TypeList, const QString& Device, const QByteArray& Data);
    // What the steps of a received list use of the session (received_file_list.h).
    TFileListSession ListSession();

    SessionParts FParts;
    const TWiring FWiring;
    HostFileManager FHost;
    TransferEngineLink FTransfers;
    const TFileListSession FListSession;
    std::atomic<bool> FNewProcedure{false};
    TaskGroup FTasks;  // after what the tasks use, so that they end before it goes
    FileListTaskQueue FLists{FTasks};
    SequencedExecutor FChunks{QStringLiteral("FilesService")};  // last: closed before what its jobs use goes
};
