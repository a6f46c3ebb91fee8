#include "viewerlink/desktop_viewer_links.h"

#include "companions/chat_messages.h"
#include "companions/companion_command_lines.h"
#include "companions/companion_starts.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "platform/process_list.h"
#include "viewerlink/viewer_hello.h"
#include "viewerlink/viewer_request_dispatch.h"
#include "viewerlink/viewer_request_effects.h"
#include "viewerlink/viewer_web_calls.h"

#include <QTimer>
#include <csignal>
#include <exception>
#include <utility>

namespace {

const QString kWhere = QStringLiteral("[TPrimaryForm.DoOnPeerMessage]");

// A viewer started for a pipe that never came: it would otherwise live on with nobody to talk to.
void EndViewerProcess(uint32_t pid) {
    GF_WriteLog(kWhere + QStringLiteral(" ending the viewer that never listened, pid ") + QString::number(pid), true);
    ::kill(pid_t(pid), SIGKILL);
}

// Gone, or a zombie not yet collected: it will never listen.
bool ViewerRuns(uint32_t pid) {
    const std::optional<ProcessEntry> process = ReadProcess(pid);
    return process && !process->zombie;
}

// The relay servers a viewer's greeting carries. Without a client: they go to the viewer only,
// the host side's stay as they are.
IceServerMap LoadViewerRelayServers(const QString& programFolder, const std::function<IceServerMap()>& fromWebApi) {
    ClientRtcActivation servers(ClientRtcActivationParts{.requestIceServers = fromWebApi, .programFolder = programFolder});
    return servers.QUOL_LoadIceServers(false);
}

using Sender = bool (TPipeViewer::*)();

Sender SenderOf(ViewerCommand command) {
    switch (command) {
    case ViewerCommand::Show:
        return &TPipeViewer::SendShow;
    case ViewerCommand::AddedToAddressBook:
        return &TPipeViewer::SendAddedToAddressBook;
    case ViewerCommand::DisconnectAndClose:
        return &TPipeViewer::SendDiscconectAndClose;
    case ViewerCommand::HostOffline:
        return &TPipeViewer::SendHostOffline;
    }
    return nullptr;
}

}  // namespace

DesktopViewerLinks::DesktopViewerLinks(DesktopViewerLinksParts parts) : FParts(std::move(parts)) {}

// A hook's call in flight may keep the list a little longer: its links raise no event after this.
DesktopViewerLinks::~DesktopViewerLinks() {
    for (const TViewerList::Link& link : FList->snapshot())
        link->disconnect();
    // Nobody will connect to them now; their relay-server requests are waited for here.
    for (const auto& [hostId, prepared] : FPrepared)
        EndViewer(prepared.process);
    FPrepared.clear();
    if (FWarm)
        EndViewer(*std::exchange(FWarm, std::nullopt));
    FRelayServers = {};
    FWorkers.StopAndWait();
    FThumbnails.waitAll();
}

bool DesktopViewerLinks::HasViewer(const QString& hostId) {
    const TViewerList::Link link = FList->GF_GetViewer(hostId);
    return link && link->connected();
}

bool DesktopViewerLinks::SendCommandToViewer(const QString& hostId, ViewerCommand command) {
    const TViewerList::Link link = FList->GF_GetViewer(hostId);
    const Sender sender = SenderOf(command);
    return link && sender && link->connected() && ((*link).*sender)();
}

bool DesktopViewerLinks::SendReceiveFileAndSendToCliboard(const QString& hostId, const QString& namefile, int64_t filesize) {
    const TViewerList::Link link = FList->GF_GetViewer(hostId);
    return link && link->connected() && link->SendReceiveFileAndSendToCliboard(namefile, filesize);
}

void DesktopViewerLinks::SendDisconnectToAll() {
    for (const TViewerList::Link& link : FList->snapshot())
        if (link->connected())
            link->SendDiscconectAndClose();
}

bool DesktopViewerLinks::SendLineToViewer(const ViewerLine& line) {
    const QString where = kWhere + OutsideTextForLog(line.type, 40);
    // Refused before anything is started for it: the viewer reads one frame per line.
    if (TPipeViewer::HoldsLineEnd(line.text)) {
        GF_WriteLog(where + QStringLiteral(" refused: the frame of ") + OutsideTextForLog(line.hostId, 40) +
                        QStringLiteral(" holds a line end"),
                    true);
        return false;
    }
    TViewerList::Link link = FList->GF_GetViewer(line.hostId);
    if (link && !link->connected()) {
        DropStaleLink(link);
        link.reset();
    }
    if (!link)
        link = OpenLink(line, where);
    return link && link->SendLine(line.text);
}

// The viewer of that link has gone and its removal is still waiting: its pipe will not come back,
// and the host is starting a new session.
void DesktopViewerLinks::DropStaleLink(const TViewerList::Link& link) {
    GF_WriteLog(kWhere + QStringLiteral(" the viewer of ") + link->_IDHost + QStringLiteral(" has gone; a new one follows"), true);
    GF_CloseChatRoom(link->_IDHost);
    FList->remove(link);
}

void DesktopViewerLinks::PrepareViewer(const ViewerLine& line) {
    if (GV_DebugViewerPID > 0 || FList->GF_GetViewer(line.hostId))
        return;
    if (const auto prepared = FPrepared.find(line.hostId); prepared != FPrepared.end()) {
        // Started at the press for the device a host is taken to be, the where-is-host call may
        // say otherwise: a viewer started for the host has the device on its command line, a warm
        // one learns it from its greeting. One that has ended since is replaced.
        const PreparedViewer& viewer = prepared->second;
        const bool suits = viewer.process.origin == Origin::KeptWarm || viewer.link->state()._device == line.device;
        if (suits && ViewerRuns(viewer.process.pid)) {
            TakeLineFacts(*prepared->second.link, line);
            ArmPreparedLimit(line.hostId, prepared->second);
            return;
        }
        EndPreparedViewer(prepared);
    }
    const QString where = QStringLiteral("[TPrimaryForm.InitConnection]");
    std::optional<PreparedViewer> viewer = NewViewer(line, where, [&] {
        return GreetingAhead{.servers = TakeRelayServersRequest(line.hostId),
                             .stored = OnWorker<ViewerStoredSettings>([hostId = line.hostId, folder = UserDatabaseFolder()] {
                                 return ReadViewerStoredSettings(hostId, folder);
                             })};
    });
    if (!viewer)
        return;  // logged; the host's first line tries again
    GF_WriteLog(where + QStringLiteral(" viewer prepared for ") + OutsideTextForLog(line.hostId, 40) +
                    QStringLiteral(", pid ") + QString::number(viewer->process.pid),
                false);
    PreparedViewer& prepared = FPrepared[line.hostId] = std::move(*viewer);
    ArmPreparedLimit(line.hostId, prepared);
}

void DesktopViewerLinks::KeepAViewerWarm() {
    if (GV_DebugViewerPID > 0 || !FPrepared.empty())
        return;
    QString values = ViewerValues();
    if (FWarm && ViewerRuns(FWarm->pid) && FWarm->values == values)
        return;
    if (FWarm)  // ended, or started with settings that changed since
        EndViewer(*std::exchange(FWarm, std::nullopt));
    const uint32_t pid = StartViewer(QString(), QString());
    if (pid == 0)
        return;  // logged by the start; the next viewer is started the old way
    GF_WriteLog(QStringLiteral("[TPrimaryForm.HostIdTyped] a viewer kept warm, pid ") + QString::number(pid), false);
    FWarm = ViewerProcess{.pid = pid, .origin = Origin::KeptWarm, .values = std::move(values)};
}

std::optional<DesktopViewerLinks::ViewerProcess> DesktopViewerLinks::TakeWarmViewer() {
    if (!FWarm)
        return std::nullopt;
    ViewerProcess warm = *std::exchange(FWarm, std::nullopt);
    if (!ViewerRuns(warm.pid)) {
        GF_WriteLog(kWhere + QStringLiteral(" the viewer kept warm has ended, pid ") + QString::number(warm.pid), true);
        return std::nullopt;
    }
    if (warm.values != ViewerValues()) {
        GF_WriteLog(kWhere + QStringLiteral(" the viewer kept warm was started with other settings"), false);
        EndViewer(warm);
        return std::nullopt;
    }
    return warm;
}

QString DesktopViewerLinks::ViewerValues() const {
    return FParts.viewerValues ? FParts.viewerValues()
                               : CompanionCommandLines::desktopViewer(CompanionCommandValues::current(), QString(), QString());
}

void DesktopViewerLinks::ArmPreparedLimit(const QString& hostId, PreparedViewer& prepared) {
    QTimer::singleShot(FParts.preparedViewerLimit, &FMainThread,
                       [this, hostId, serial = prepared.link->serial, armed = ++prepared.armed] {
                           DropPreparedViewer(hostId, serial, armed);
                       });
}

void DesktopViewerLinks::FetchRelayServers(const QString& hostId) {
    FRelayServersHost = hostId;
    FRelayServers = StartRelayServersRequest();
}

// On a worker of its own: the web call runs a local event loop that must not be the main thread's,
// and the main thread goes on to the where-is-host call and the progress dialog.
DesktopViewerLinks::RelayServers DesktopViewerLinks::StartRelayServersRequest() {
    const std::function<IceServerMap()> fromWebApi = FParts.requestIceServers ? FParts.requestIceServers
                                                                               : RequestIceServersToServer;
    // None: the greeting takes the servers known without the web API.
    return OnWorker<IceServerMap>(
        [folder = FParts.programFolder, fromWebApi] { return LoadViewerRelayServers(folder, fromWebApi); });
}

// The worker is the links' own, and forgotten once it ended.
template <class Value>
std::shared_future<Value> DesktopViewerLinks::OnWorker(std::function<Value()> work) {
    auto answer = std::make_shared<std::promise<Value>>();
    std::shared_future<Value> value = answer->get_future().share();
    try {
        FWorkers.Launch([work = std::move(work), answer](std::stop_token) {
            try {
                answer->set_value(work());
            } catch (...) {
                answer->set_exception(std::current_exception());
            }
        });
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InitConnection] EX ") + QString::fromUtf8(e.what()), true);
        return {};
    }
    return value;
}

DesktopViewerLinks::RelayServers DesktopViewerLinks::TakeRelayServersRequest(const QString& hostId) {
    if (FRelayServers.valid() && FRelayServersHost == hostId) {
        FRelayServersHost.clear();
        return std::exchange(FRelayServers, {});
    }
    return StartRelayServersRequest();
}

void DesktopViewerLinks::DropPreparedViewer(const QString& hostId, uint64_t serial, uint64_t armed) {
    const auto prepared = FPrepared.find(hostId);
    if (prepared == FPrepared.end() || prepared->second.link->serial != serial || prepared->second.armed != armed)
        return;  // taken by its host's first line, or prepared again since
    GF_WriteLog(kWhere + QStringLiteral(" no line of ") + hostId + QStringLiteral(" came for its prepared viewer"), false);
    EndPreparedViewer(prepared);
}

void DesktopViewerLinks::AttemptEnded(const QString& hostId) {
    const auto prepared = FPrepared.find(hostId);
    if (prepared == FPrepared.end())
        return;
    GF_WriteLog(QStringLiteral("[TPrimaryForm.ConnectToHost] the attempt for ") + OutsideTextForLog(hostId, 40) +
                    QStringLiteral(" ended: its prepared viewer goes"),
                false);
    EndPreparedViewer(prepared);
}

void DesktopViewerLinks::EndPreparedViewer(std::map<QString, PreparedViewer>::iterator prepared) {
    const ViewerProcess process = prepared->second.process;
    FPrepared.erase(prepared);
    // Never greeted, it still waits for any host.
    if (process.origin == Origin::KeptWarm && !FWarm && ViewerRuns(process.pid)) {
        FWarm = process;
        return;
    }
    EndViewer(process);
}

void DesktopViewerLinks::EndViewer(const ViewerProcess& process) {
    if (process.origin != Origin::Debugging && process.pid > 1)
        EndViewerProcess(process.pid);
}

TViewerList::Link DesktopViewerLinks::OpenLink(const ViewerLine& line, const QString& where) {
    std::optional<PreparedViewer> viewer;
    if (auto prepared = FPrepared.extract(line.hostId)) {
        viewer = std::move(prepared.mapped());
        TakeLineFacts(*viewer->link, line);
    } else {
        viewer = NewViewer(line, where, [] { return GreetingAhead(); });
    }
    if (!viewer)
        return nullptr;
    if (TViewerList::Link link = ConnectLink(*viewer, where))
        return link;
    if (viewer->process.origin != Origin::KeptWarm)
        return nullptr;
    // Nothing is warm now: this one is started for the host, as if none had been.
    GF_WriteLog(where + QStringLiteral(" the viewer kept warm did not listen; one is started for ") +
                    OutsideTextForLog(line.hostId, 40),
                true);
    viewer = NewViewer(line, where, [ahead = viewer->ahead] { return ahead; });
    return viewer ? ConnectLink(*viewer, where) : nullptr;
}

std::optional<DesktopViewerLinks::PreparedViewer> DesktopViewerLinks::NewViewer(
    const ViewerLine& line, const QString& where, const std::function<GreetingAhead()>& ahead) {
    const ViewerProcess process = ViewerProcessFor(line, where);
    if (process.pid == 0) {
        GF_WriteLog(where + QStringLiteral(" no desktop viewer for ") + OutsideTextForLog(line.hostId, 40), true);
        return std::nullopt;
    }
    PreparedViewer viewer{.process = process, .ahead = ahead()};
    viewer.link = MakeLink(line, process.pid, viewer.ahead);
    return viewer;
}

TViewerList::Link DesktopViewerLinks::ConnectLink(const PreparedViewer& viewer, const QString& where) {
    const TViewerList::Link& link = viewer.link;
    GF_WriteLog(where + QStringLiteral(" Viewer ID ") + OutsideTextForLog(link->_IDHost, 40) + QStringLiteral(" - ") +
                    OutsideTextForLog(link->state()._device, 40),
                false);
    if (!FList->add(link))
        return nullptr;  // not reached: the road looked first, on this same thread
    if (Connect(*link, where, viewer.process.origin != Origin::Debugging))
        return link;
    FList->remove(link);
    EndViewer(viewer.process);
    return nullptr;
}

DesktopViewerLinks::ViewerProcess DesktopViewerLinks::ViewerProcessFor(const ViewerLine& line, const QString& where) {
    const int32_t debugPid = GV_DebugViewerPID;
    if (debugPid > 0) {
        GF_WriteLog(where + QStringLiteral(" ATTENTION!!! pidDeskViewer from Command line DEBUG ") + QString::number(debugPid), true);
        return ViewerProcess{.pid = uint32_t(debugPid), .origin = Origin::Debugging};
    }
    if (std::optional<ViewerProcess> warm = TakeWarmViewer()) {
        GF_WriteLog(where + QStringLiteral(" the viewer kept warm is taken, pid ") + QString::number(warm->pid), false);
        return *warm;
    }
    return ViewerProcess{.pid = StartViewer(line.hostId, line.device)};
}

uint32_t DesktopViewerLinks::StartViewer(const QString& hostId, const QString& device) const {
    return FParts.startViewer ? FParts.startViewer(hostId, device)
                              : GF_StartZRDesktopViewer(hostId, device, GV_IsRunningAsSystem);
}

QString DesktopViewerLinks::UserDatabaseFolder() {
    const TDBUser* userDatabase = GV_UserDB.load();
    return userDatabase ? userDatabase->_pathDB : QString();
}

TViewerList::Link DesktopViewerLinks::MakeLink(const ViewerLine& line, uint32_t pid, GreetingAhead ahead) {
    PipeViewerEvents events{
        .greeting = [this, ahead = std::move(ahead)](const TPipeViewer& link) { return Greeting(link, ahead); },
        .request = FParts.request ? FParts.request
                                  : [this](TPipeViewer& link, const QString& line) { HandleRequest(link, line); },
        .disconnected = [this](TPipeViewer& link) { LinkEnded(link); },
    };
    auto link = std::make_shared<TPipeViewer>(line.hostId, UserDatabaseFolder(),
                                              FParts.mainWindowId ? FParts.mainWindowId() : 0, std::move(events));
    link->setPid(pid);
    TakeLineFacts(*link, line);
    return link;
}

void DesktopViewerLinks::TakeLineFacts(TPipeViewer& link, const ViewerLine& line) {
    if (!line.guidHost.isEmpty())
        GF_WriteLog(QStringLiteral("[TPrimaryForm.DoOnPeerMessage]: PViewer Guid ") + OutsideTextForLog(line.guidHost, 60), false);
    link.changeState([&](PipeViewerState& state) {
        state._device = line.device;
        state._VideoQuality = line.videoQuality;
        if (!line.guidHost.isEmpty())
            state._guid_host = line.guidHost;
    });
}

// On the program's clock and without running the thread's events: the host's next frames wait in
// the signalling socket until this one is through, so they reach the viewer in their order.
bool DesktopViewerLinks::Connect(TPipeViewer& link, const QString& where, bool watched) {
    const auto start = Clock::now();
    if (link.TryToConnect())
        return true;
    for (;;) {
        Clock::sleepFor(kConnectRetry);
        if (Clock::now() - start >= kConnectLimit)
            break;
        if (watched && !ViewerRuns(link.pid())) {
            GF_WriteLog(where + QStringLiteral(" the viewer has ended, pid ") + QString::number(link.pid()), true);
            break;
        }
        if (link.TryToConnect())
            return true;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    GF_WriteLog(where + QStringLiteral(" pipe not connect after ") + QString::number(elapsed.count()), true);
    return false;
}

QString DesktopViewerLinks::Greeting(const TPipeViewer& link, const GreetingAhead& ahead) const {
    try {
        const RelayServers& servers = ahead.servers;
        IceServerMap list;
        if (!servers.valid())
            list = LoadViewerRelayServers(FParts.programFolder, FParts.requestIceServers ? FParts.requestIceServers
                                                                                          : RequestIceServersHoldingTheThread);
        else if (servers.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            list = servers.get();
        else {
            // A web API slow to answer does not hold the session: the relay servers matter only
            // where the direct way fails, and the host's frames wait behind this greeting.
            GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnConnected] the relay servers were not told in time for ") +
                            link._IDHost,
                        false);
            list = LoadViewerRelayServers(FParts.programFolder, [] { return IceServerMap{}; });
        }
        std::optional<ViewerStoredSettings> stored;
        if (ahead.stored.valid())
            stored = ahead.stored.get();
        return WriteViewerHello(GatherViewerHelloFacts(link._IDHost, link.state()._device, link._pathDB, link._MHandle,
                                                       link.state()._VideoQuality, list.values(), std::move(stored)));
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnConnected] EX: ") + QString::fromUtf8(e.what()), true);
        return {};
    }
}

// On the link's reader thread, one line after the other: a request's web-API wait holds this link
// only. No strong hold on the link is taken here: the last one must never go on its reader thread.
void DesktopViewerLinks::HandleRequest(TPipeViewer& link, const QString& line) {
    ViewerRequestEffects effects(link, link.weak_from_this(), FParts.window, FThumbnails);
    DispatchViewerRequest(effects, line);
}

// On the link's reader thread.
void DesktopViewerLinks::LinkEnded(TPipeViewer& link) {
    GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnDisconnected] ") + link._IDHost, false);
    const QString idStats = link.state()._id_stats;
    if (idStats.isEmpty()) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnDisconnected] _id_stats void"), false);
    } else {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnDisconnected] DoCloseConnectionStats"), false);
        DoCloseConnectionStats(idStats);
    }
    QMetaObject::invokeMethod(
        &FMainThread,
        [this, hostId = link._IDHost, serial = link.serial] {
            QTimer::singleShot(kRemovalDelay, &FMainThread, [this, hostId, serial] { RemoveEnded(hostId, serial); });
        },
        Qt::QueuedConnection);
}

void DesktopViewerLinks::RemoveEnded(const QString& hostId, uint64_t serial) {
    const TViewerList::Link link = FList->GF_GetViewer(hostId);
    if (!link || link->serial != serial)
        return;  // already replaced by the host's next session
    RemovePipeViewer(hostId);
}

void DesktopViewerLinks::RemovePipeViewer(const QString& hostId) {
    GF_CloseChatRoom(hostId);
    FList->GF_RemoveViewer(hostId);
    GV_ConnectionAttemptInProgress = false;
    if (FParts.refreshLastConnections)
        FParts.refreshLastConnections();
}
