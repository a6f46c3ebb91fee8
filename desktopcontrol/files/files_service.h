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
// Executor: the file lists a peer sends run on the service's own task group, off the thread that
// delivered them, a few per peer at a time and a bounded number waiting (file_list_task_queue.h):
// one peer's flood, or its long deletion, never holds up another peer's lists, which one sequenced
// executor would. Everything else runs on its caller's thread, as the screen service does: the
// program and the file-transfer engine expect the answer (a listing sent, a chunk written) before
// the call returns. The service's destruction stops and waits for its tasks.

#include "desktopcontrol/file_list_task_queue.h"
#include "desktopcontrol/files/transfer_engine_link.h"
#include "desktopcontrol/received_file_list.h"
#include "desktopcontrol/session/session_parts.h"
#include "platform/task_group.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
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

    // --- Host side: a controller's file manager ---------------------------------------------------
    // The listing of a folder (the drives for an empty one; a folder that names no place here
    // lists empty) as a file-list packet of the PC form, or of the other form with OOForm, sent
    // until it goes or the peer is gone.
    void SendListing(const QString& idPeer, const QString& Folder, bool OOForm);
    // The list as a PC-form packet of TypeList, retried every 50 ms until it goes or the peer is
    // gone, closed, disconnected or failed; true when the peer took it.
    bool SendList(const QString& idPeer, const QStringList& FileList, QChar TypeList);
    // Renames, never replacing what exists; a failure is not told (the next listing shows it).
    void Rename(const QString& idPeer, const QString& OldName, const QString& NewName);
    // Deletes the '<'-separated items (a folder is "." + its path): "|FDeleted|" for each folder
    // that went, one "|FsDeleted|" for the files that went.
    void Delete(const QString& idPeer, const QString& FileList);
    // Creates the folder under the first free numbered name and tells it ("|DCreated|").
    void MakeFolder(const QString& idPeer, const QString& DirName);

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

    // The session's end: lists waiting are dropped, the running ones waited for. Any thread but
    // one of the service's tasks.
    void Close();

private:
    void Log(const QString& Line, bool Error = false) const;
    bool SendText(const char* Operation, const QString& idPeer, const QString& Text) const;
    bool SendPacketUntilGone(const QString& idPeer, const QByteArray& Packet);
    // True, with a log line, when idPeer is a controller that may not change this host's files.
    bool RefuseFileWork(const char* Operation, const QString& idPeer);
    // A list handed to the service's tasks; the first refusal of a burst is logged, then one a
    // thousand.
    void HandOn(const TPeerRef& Sender, QChar TypeList, const QString& Device, const QByteArray& Data);
    // What the steps of a received list use of the session (received_file_list.h).
    TFileListSession ListSession();

    SessionParts FParts;
    const TWiring FWiring;
    TransferEngineLink FTransfers;
    const TFileListSession FListSession;
    TaskGroup FTasks;  // after what the tasks use, so that they end before it goes
    FileListTaskQueue FLists{FTasks};
};
