#pragma once
// The controller's end of the session with one host: the viewer program's own real-time client
// (over the native library beside the program), its own session component with a file-transfer
// engine, and the viewer registered for the host. The host's relayed frames come in whole
// ("offer" makes a peer from the frame's sender block and answers it, replacing an older peer of
// the host; "candidate" is added); what the client produces for the host goes out as the
// viewer's requests through `send`.
//
// Threads: created, fed frames and destroyed on the main thread. `send` is called from the
// library's threads too; the events are raised on the main thread.

#include "apps/desktopviewer/main_thread_post.h"
#include "apps/desktopviewer/viewer_request_lines.h"
#include "foundation/video_quality.h"
#include "foundation/custom_types.h"
#include "platform/task_group.h"
#include "transport/file_to_print.h"
#include "transport/webrtc_types.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TWebRtcClientVcl;
class ViewerTransferReports;
class TZRTCDesktopControl;
class TZRTCFileTransfer;
class TZRTCWinViewer;
class TPeer;
struct ReceivedPeerMessage;

struct ViewerHostSessionParts {
    QString ownId;
    QString hostId;
    QString tempPath;  // where received files wait
    std::function<void(const QString& line)> send;  // a request line to the main program; any thread
};

struct ViewerHostSessionEvents {
    std::function<void()> connected;                                    // each time the peer connects
    std::function<void(bool allowControl, bool allowFileSharing)> rights;  // "|CORIGHTS|"
    // A print document of the host arrived whole.
    std::function<void(const QByteArray& document, const QString& title)> printFileReady;
    // The reception of a print document of the host moved on: offered (Queded), fetched
    // (Sending), or ended (Complete, Error, Aborted); before printFileReady for a whole one.
    std::function<void(TFileToPrintStatus status)> printProgress;
    // The host's clipboard: its text ("CLIPTXT") or its description of copied files ("CLIPFILE").
    std::function<void(const QString& format, const QString& values)> clipboard;
    // A chat message of the host, as it sent it.
    std::function<void(const QString& message)> chat;
};

class ViewerHostSession {
public:
    explicit ViewerHostSession(ViewerHostSessionParts parts);
    ~ViewerHostSession();

    // Loads the library and starts the client with the relay servers; false when the library
    // could not be loaded (the session can do nothing then).
    bool Start(const QList<CT_IceServer>& relayServers, ViewerHostSessionEvents events);
    // Debug logs of the component and the viewer into `folder`.
    void LogTo(const QString& folder);
    // Registers the viewer for the host (AddDViewer) and binds it to the component.
    bool AttachViewer(const std::shared_ptr<TZRTCWinViewer>& viewer);

    // A frame the host's relay sent, as the main program passed it on. Frames of other senders
    // and of other types are ignored.
    void HostFrame(const ReceivedPeerMessage& message);
    // Asks the client for the route of the connection; the answer leaves as "CONSTAT".
    void RequestRoute();

    // Starts the transfer of local files into a folder of the host.
    void SendFiles(const QStringList& localFiles, const QString& hostFolder, const QString& hostDevice);
    // Fetches files and folders of the host's file list (entries as the list's selection gives
    // them) into a folder of this side the user chose; a folder arrives as a folder of its name
    // there, and the host's listing of it can put nothing beside it.
    void FetchFiles(const QStringList& hostEntries, const QString& localFolder, const QString& hostDevice);
    // Stops one transfer of this session, sending or receiving, by its file's identifier (the
    // file-transfer viewer's cancel): the host hears of it, a partial file here is removed, and
    // the end shows in the file-transfer viewer. An identifier of no transfer changes nothing.
    void StopFile(const QString& idFile);
    // Fetches a file the host offered on its clipboard, named by the host's own path, into this
    // side's clipboard folder (the engine chooses it; the host names nothing here). Each event of
    // the transfer goes to the main program as a FILETRANS line, so that the file-transfer viewer
    // shows it and places the file once it arrived whole.
    void FetchClipboardFile(const QString& hostPath, int64_t size);

    // Gives the host what was copied on this side: the text, or the copied files' description
    // (the files it names offered to the host's fetch), then asks the host to place it on its
    // clipboard ("|RECBR|"). The sends wait for the channel, so they run on a worker; copies in
    // quick succession go in order, and one overtaken by a newer copy is not sent.
    void ShareClipboardText(const QString& text);
    void ShareClipboardFiles(const QString& description);
    // A message of this side's chat for the host.
    void SendChat(const QString& message);

    // Tells the host that this controller goes ("|Exec|CCall|"); the host closes the call. False
    // when it could not be sent (no peer, or its channel refused it).
    bool CloseCall();

    std::shared_ptr<TPeer> HostPeer() const;
    // Whether the host's call still stands (the host has not closed it).
    bool CallStands() const;
    std::shared_ptr<TZRTCDesktopControl> Control() const { return FControl; }
    QString HostId() const { return FParts.hostId; }
    QString HostGuid() const;

private:
    // The recorder library beside the program, for the viewer's recordings.
    void LoadRecorder();
    void HookClientEvents();
    void HookControlEvents(ViewerHostSessionEvents events);
    void AnswerOffer(const ReceivedPeerMessage& message);
    void AddCandidate(const ReceivedPeerMessage& message);
    void RouteReport(const QString& report);
    void ShareClipboard(std::function<void(TZRTCWinViewer& viewer)> send);

    ViewerHostSessionParts FParts;
    MainThreadPost FMainThread;  // calls still queued die with it
    std::shared_ptr<TWebRtcClientVcl> FClient;
    std::shared_ptr<ViewerTransferReports> FTransferReports;  // the engine's events, as FILETRANS lines
    std::shared_ptr<TZRTCFileTransfer> FEngine;
    std::shared_ptr<TZRTCDesktopControl> FControl;
    std::shared_ptr<TZRTCWinViewer> FViewer;
    QString FLogFolder;
    mutable std::mutex FGuidLock;
    QString FHostGuid;                    // under FGuidLock: the stats thread reads it
    std::atomic<bool> FRouteSent{false};  // one "CONSTAT" per connection
    std::mutex FClipboardSendLock;            // one copy at a time goes to the host
    std::atomic<uint64_t> FLatestCopy{0};     // the number of the newest copy handed in
    TaskGroup FClipboardSends;                // last: its workers go before what they use
};
