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
// FetchRelayServers) and the settings the user database keeps for it read on another (opening
// the database costs tens of milliseconds); it is not a link until the host's first line takes
// it. One that no line takes is ended after the prepared-viewer limit, or when the links go. Its
// greeting never waits for the relay servers' request: one that has not answered yet leaves the
// greeting with the servers known without the web API. It waits for the settings' read, which
// would otherwise be made then.
//
// A viewer kept warm (KeepAViewerWarm) is started for no host while the user types an ID: its
// program start, real-time library (plugins, DTLS key) and hidden window are over before any host
// answers, and it waits on its pipe showing nothing. The next viewer needed (PrepareViewer, else a
// host's first line) is that one instead of a new start; its greeting names its host and device,
// so that it suits any device. One that has ended, or that was started with program-wide values
// that changed since (the language, a switch), is not taken (the latter is ended) and the viewer
// is started the old way; one whose pipe does not connect is ended and the host's line goes to a
// viewer started the old way. A prepared viewer that was warm and that no line took is warm again
// rather than ended. The typing replaces a warm viewer that has ended or whose settings changed.
// At most one viewer is warm, none while one is prepared; the warm one is ended when the links go
// (and, however the program ends, with it: it is a companion).
//
// Threads: made, used by the relay and destroyed on the main thread. HasViewer, the commands,
// ViewerCount and SendDisconnectToAll may be used from any thread. The links' requests and ends
// arrive on their reader threads; the removal is queued to the main thread.

#include "mainform/main_form_interface.h"
#include "platform/task_group.h"
#include "server/client_rtc_activation.h"
#include "server/viewer_links.h"
#include "viewerlink/viewer_hello.h"
#include "viewerlink/viewer_list.h"
#include "viewerlink/viewer_thumbnail_store.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct DesktopViewerLinksParts {
    // Starts a desktop viewer for the host; its process id, 0 when none started. Empty:
    // GF_StartZRDesktopViewer with the runs-as-SYSTEM flag. A viewer kept warm is started for an
    // empty host and device.
    std::function<uint32_t(const QString& hostId, const QString& device)> startViewer{};
    // The program-wide values a viewer is started with, as one text: a warm viewer started with
    // other values is not taken. Empty: the companions' command line of the moment for no host.
    std::function<QString()> viewerValues{};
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
    void KeepAViewerWarm() override;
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
    // What a viewer's greeting needs that takes a while, fetched ahead on the links' workers for
    // a prepared viewer: the relay servers (the web API) and the stored settings (the user
    // database). Either missing: the greeting gets it itself.
    struct GreetingAhead {
        RelayServers servers{};
        std::shared_future<ViewerStoredSettings> stored{};
    };
    // Who started a viewer's process: a debugging viewer is nobody's to end.
    enum class Origin { Debugging, StartedForTheHost, KeptWarm };
    struct ViewerProcess {
        uint32_t pid = 0;
        Origin origin = Origin::StartedForTheHost;
        QString values{};  // the program-wide values it was started with
    };
    // A viewer for a host that no line of it has reached yet: its link, not connected.
    struct PreparedViewer {
        TViewerList::Link link;
        ViewerProcess process{};
        GreetingAhead ahead{};
        uint64_t armed = 0;  // its limit's timer of that number is the one that counts
    };

    RelayServers StartRelayServersRequest();
    // `work` on a worker of the links; its answer is kept by whoever holds the future (none when
    // no worker could start, logged).
    template <class Value>
    std::shared_future<Value> OnWorker(std::function<Value()> work);
    // The request asked for this host at the press, else a new one.
    RelayServers TakeRelayServersRequest(const QString& hostId);
    TViewerList::Link OpenLink(const ViewerLine& line, const QString& where);
    // The warm viewer, else a debugging one, else one started for the host, with its link;
    // nothing, logged, when none could be had. `ahead`: what its greeting takes, asked for once
    // a viewer is had.
    std::optional<PreparedViewer> NewViewer(const ViewerLine& line, const QString& where,
                                            const std::function<GreetingAhead()>& ahead);
    ViewerProcess ViewerProcessFor(const ViewerLine& line, const QString& where);
    uint32_t StartViewer(const QString& hostId, const QString& device) const;
    QString ViewerValues() const;
    // Takes the warm viewer when it still runs with today's values; nothing else.
    std::optional<ViewerProcess> TakeWarmViewer();
    static QString UserDatabaseFolder();
    TViewerList::Link MakeLink(const ViewerLine& line, uint32_t pid, GreetingAhead ahead);
    static void TakeLineFacts(TPipeViewer& link, const ViewerLine& line);
    // Registers and connects the viewer's link; a viewer that does not listen is ended.
    TViewerList::Link ConnectLink(const PreparedViewer& viewer, const QString& where);
    // `watched`: the tries stop once the viewer's process has ended.
    bool Connect(TPipeViewer& link, const QString& where, bool watched);
    QString Greeting(const TPipeViewer& link, const GreetingAhead& ahead) const;
    // (Re)starts the prepared viewer's limit: prepared again at the press, it waits its whole
    // limit from there.
    void ArmPreparedLimit(const QString& hostId, PreparedViewer& prepared);
    void DropPreparedViewer(const QString& hostId, uint64_t serial, uint64_t armed);
    // Ends it, or keeps it warm when it was and nothing else is.
    void EndPreparedViewer(std::map<QString, PreparedViewer>::iterator prepared);
    static void EndViewer(const ViewerProcess& process);
    void LinkEnded(TPipeViewer& link);
    void HandleRequest(TPipeViewer& link, const QString& line);
    void RemoveEnded(const QString& hostId, uint64_t serial);
    void DropStaleLink(const TViewerList::Link& link);

    DesktopViewerLinksParts FParts;
    QObject FMainThread;  // the removals wait here; they go with it
    std::shared_ptr<TViewerList> FList = std::make_shared<TViewerList>();
    std::map<QString, PreparedViewer> FPrepared;  // main thread
    std::optional<ViewerProcess> FWarm;           // main thread
    // The relay servers asked for at the last press of CONNECT, until a prepared viewer takes
    // them (main thread).
    QString FRelayServersHost;
    RelayServers FRelayServers;
    // The workers of the relay-server requests and the stored settings' reads: waited for when
    // the links go.
    TaskGroup FWorkers;
    ThumbnailWorkers FThumbnails;  // waited for once the links are closed
};
