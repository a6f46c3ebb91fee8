#pragma once
// The host's side of a controller's file manager, part of the files service: listings, renames,
// deletions and new folders, asked for by the controller's words (through the host's router) or
// by the program's operations of the same name. Paths travel in the Windows shape and are
// translated here; one that names no place on this host changes nothing. Trust: only a controller
// with the file right that does more than watch (PeerGate, PeerAction::FileManager) lists,
// renames, deletes or creates; nothing here ever replaces a file that exists.
//
// No executor: each call runs on its caller's thread (a word on the sender's dispatch thread);
// the words' replies go once, straight to the peer, the operations' through the guarded send. A
// word's handler throws what fails to the router, which logs it.

#include "desktopcontrol/session/session_parts.h"
#include "transport/protocol/peer_messages.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IPeer;

class HostFileManager {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    // Stopping: whether the session asked its workers to stop (a listing waiting for its
    // channel gives up).
    HostFileManager(SessionParts Parts, std::function<bool()> Stopping);

    // --- The controller's words ------------------------------------------------------------------
    // "|GListFile|": the folder's listing (the drives for an empty one) in the PC form; nothing
    // for a folder that names no place here.
    void ListRequested(const TPeerRef& Sender, const QString& Id, const QString& Data,
                       const peer_message::FolderListRequest& Message);
    // "|GListFileOO|": the same in the other form.
    void ListRequestedOO(const TPeerRef& Sender, const QString& Id, const peer_message::FolderListRequestOO& Message);
    // "|RFile|": a failure is not told (the next listing shows what is there).
    void RenameRequested(const TPeerRef& Sender, const QString& Id, const peer_message::RenameRequest& Message);
    // "|DFile|": each item on its own; "|FDeleted|" for each folder that went, one "|FsDeleted|"
    // for the files that went.
    void DeleteRequested(const TPeerRef& Sender, const QString& Id, const peer_message::DeleteRequest& Message);
    // "|MkDir|": the first free numbered name, told with "|DCreated|".
    void MakeFolderRequested(const TPeerRef& Sender, const QString& Id, const peer_message::MakeFolderRequest& Message);

    // --- The program's operations ---------------------------------------------------------------
    // The listing of a folder (the drives for an empty one; a folder that names no place here
    // lists empty) as a file-list packet of the PC form, or of the other form with OOForm, sent
    // until it goes or the peer is gone.
    void SendListing(const QString& idPeer, const QString& Folder, bool OOForm);
    // The list as a PC-form packet of TypeList, retried every 50 ms until it goes or the peer is
    // gone, closed, disconnected or failed; true when the peer took it.
    bool SendList(const QString& idPeer, const QStringList& FileList, QChar TypeList);
    // Renames, never replacing what exists; a failure is not told.
    void Rename(const QString& idPeer, const QString& OldName, const QString& NewName);
    // Deletes the '<'-separated items (a folder is "." + its path): "|FDeleted|" for each folder
    // that went, one "|FsDeleted|" for the files that went.
    void Delete(const QString& idPeer, const QString& FileList);
    // Creates the folder under the first free numbered name and tells it ("|DCreated|").
    void MakeFolder(const QString& idPeer, const QString& DirName);

private:
    void Log(const QString& Line, bool Error = false) const;
    bool SendText(const char* Operation, const QString& idPeer, const QString& Text) const;
    bool SendPacketUntilGone(const QString& idPeer, const QByteArray& Packet);
    // True, with a log line, when idPeer is a controller that may not change this host's files.
    bool RefuseFileWork(const char* Operation, const QString& idPeer);
    // Whether the word's sender may use this host's files; a log line when not.
    bool MayUseFiles(const TPeerRef& Sender, const QString& Id, const char* Word) const;
    // The local path of a peer's path; empty, with a log line, for one that names no place here.
    QString LocalPathOf(const char* Word, const QString& WirePath) const;
    // The text once to the client's peer of Id, LogLine after; nothing for an empty text.
    void SendOnce(const QString& Id, const QString& Text, const QString& LogLine) const;
    void DeleteFolderItem(const QString& Id, const QString& Folder);
    bool DeleteFileItem(const QString& File);

    SessionParts FParts;
    const std::function<bool()> FStopping;
};
