#pragma once
// The desktop-viewer links of the outgoing sessions behind the viewer-links port: the road every
// host's signalling frame takes to that host's viewer program (look the link up, else start a
// viewer and connect its pipe, then write the frame as one line), the simple commands, and the
// end of a link when its viewer closes the pipe (statistics record closed, then 200 ms later on
// the main thread: the chat room closed, the link removed, a new attempt allowed).
//
// A link whose pipe never connected is not kept: it would catch every later frame of that host
// and send it nowhere, and a new connection would only bring a window that does not exist to the
// front. The viewer program started for it is ended with it.
//
// A viewer prepared for an outgoing connection (PrepareViewer) is started before the host answers,
// with its relay servers asked for on a worker thread meanwhile (from the press of CONNECT on,
// FetchRelayServers); it is not a link until the host's first line takes it. One that no line
// takes is ended after the prepared-viewer limit, or when the links go. Its greeting never waits
// for the relay servers' request: one that has not answered yet leaves the greeting with the
// servers known without the web API.
//
// Threads: made, used by the relay and destroyed on the main thread. HasViewer, the commands,
// ViewerCount and SendDisconnectToAll may be used from any thread. The links' requests and ends
// arrive on their reader threads; the removal is queued to the main thread.

#include "mainform/main_form_interface.h"
#include "platform/task_group.h"
#include "server/client_rtc_activation.h"
#include "server/viewer_links.h"
#include "viewerlink/viewer_list.h"
#include "viewerlink/viewer_thumbnail_store.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <vector>

struct DesktopViewerLinksParts {
    // Starts a desktop viewer for the host; its process id, 0 when none started. Empty:
    // GF_StartZRDesktopViewer with the runs-as-SYSTEM flag.
    std::function<uint32_t(const QString& hostId, const QString& device)> startViewer{};
    // The folder that may hold "ICEServers.ini"; empty: the program's own folder.
    QString programFolder{};
    // The web API's relay servers; empty: RequestIceServersHoldingTheThread.
    std::function<IceServerMap()> requestIceServers{};
    // The main window's X11 window id; empty: 0.
    std::function<uint64_t()> mainWindowId{};
    // The last step of RemovePipeViewer: the home page's list of last connected hosts, refreshed
    // when the home page shows. Main thread. Empty: nothing.
    std::function<void()> refreshLastConnections{};
    // Each line a viewer sends; on that link's reader thread. Empty: the viewer's requests are
    // carried out (DispatchViewerRequest).
    std::function<void(TPipeViewer& link, const QString& line)> request{};
    // The main window the requests reach; none: the window's part of each request is left out.
    MainFormHandle<IMainFormInterface> window{};
    // How long a prepared viewer waits for its host's first line before it is ended: a little
    // longer than the outgoing connection waits for the host's answer.
    std::chrono::milliseconds preparedViewerLimit{std::chrono::seconds(70)};
};

class DesktopViewerLinks final : public IViewerLinks {
public:
    // A viewer started at the press may not listen yet when its host's offer comes; a pipe offers
    // no wait for its server to appear, and a refused try costs microseconds, so the tries are
    // close together: the offer waits for the viewer, not for the next try.
    static constexpr std::chrono::milliseconds kConnectRetry{20};
    static constexpr std::chrono::milliseconds kConnectLimit{10001};
    static constexpr std::chrono::milliseconds kRemovalDelay{200};

    explicit DesktopViewerLinks(DesktopViewerLinksParts parts = {});
    ~DesktopViewerLinks() override;
    DesktopViewerLinks(const DesktopViewerLinks&) = delete;
    DesktopViewerLinks& operator=(const DesktopViewerLinks&) = delete;

    // IViewerLinks
    bool HasViewer(const QString& hostId) override;
    bool SendLineToViewer(const ViewerLine& line) override;
    void PrepareViewer(const ViewerLine& line) override;
    void FetchRelayServers(const QString& hostId) override;
    void AttemptEnded(const QString& hostId) override;
    bool ShowViewer(const QString& hostId) override { return SendCommandToViewer(hostId, ViewerCommand::Show); }
    bool SendCommandToViewer(const QString& hostId, ViewerCommand command) override;
    bool SendReceiveFileAndSendToCliboard(const QString& hostId, const QString& namefile, int64_t filesize) override;

    // TPrimaryForm.RemovePipeViewer: CLOSECHATROOM for the host, its link removed, the attempt
    // in progress cleared, the last connections refreshed. Main thread.
    void RemovePipeViewer(const QString& hostId);
    // The open links the closing window counts, and DISEXT to each of them. Any thread.
    int ViewerCount() const { return FList->size(); }
    void SendDisconnectToAll();

    // GV_ViewerList. The hooks of other parts hold it weakly: a call in flight keeps it alive.
    const std::shared_ptr<TViewerList>& list() const { return FList; }

private:
    using RelayServers = std::shared_future<IceServerMap>;
    // A viewer started ahead of its host's first line.
    struct PreparedViewer {
        TViewerList::Link link;
        bool startedHere = false;
        uint64_t armed = 0;  // its limit's timer of that number is the one that counts
    };

    RelayServers StartRelayServersRequest();
    // The request asked for this host at the press, else a new one.
    RelayServers TakeRelayServersRequest(const QString& hostId);
    TViewerList::Link OpenLink(const ViewerLine& line, const QString& where);
    uint32_t ViewerProcessFor(const ViewerLine& line, const QString& where, bool& startedHere);
    // `servers`: the relay servers asked for ahead; none: the greeting asks for them.
    TViewerList::Link MakeLink(const ViewerLine& line, uint32_t pid, RelayServers servers);
    static void TakeLineFacts(TPipeViewer& link, const ViewerLine& line);
    bool Connect(TPipeViewer& link, const QString& where);
    QString Greeting(const TPipeViewer& link, const RelayServers& servers) const;
    // (Re)starts the prepared viewer's limit: prepared again at the press, it waits its whole
    // limit from there.
    void ArmPreparedLimit(const QString& hostId, PreparedViewer& prepared);
    void DropPreparedViewer(const QString& hostId, uint64_t serial, uint64_t armed);
    void EndPreparedViewer(std::map<QString, PreparedViewer>::iterator prepared);
    void LinkEnded(TPipeViewer& link);
    void HandleRequest(TPipeViewer& link, const QString& line);
    void RemoveEnded(const QString& hostId, uint64_t serial);
    void DropStaleLink(const TViewerList::Link& link);

    DesktopViewerLinksParts FParts;
    QObject FMainThread;  // the removals wait here; they go with it
    std::shared_ptr<TViewerList> FList = std::make_shared<TViewerList>();
    std::map<QString, PreparedViewer> FPrepared;  // main thread
    // The relay servers asked for at the last press of CONNECT, until a prepared viewer takes
    // them (main thread).
    QString FRelayServersHost;
    RelayServers FRelayServers;
    // The requests' workers: waited for when the links go.
    TaskGroup FRelayRequests;
    ThumbnailWorkers FThumbnails;  // waited for once the links are closed
};
