#include "viewerlink/viewer_link_hooks.h"

#include "companions/companion_message_ports.h"
#include "companions/pipe_server.h"
#include "viewerlink/desktop_viewer_links.h"

namespace {

// The host's connected link, while the list exists.
TViewerList::Link ConnectedLink(const std::weak_ptr<TViewerList>& weakList, const QString& hostId) {
    const std::shared_ptr<TViewerList> list = weakList.lock();
    TViewerList::Link link = list ? list->GF_GetViewer(hostId) : nullptr;
    return link && link->connected() ? link : nullptr;
}

}  // namespace

void InstallViewerLinkHooks(const DesktopViewerLinks& links, TPipeServer* server) {
    const std::weak_ptr<TViewerList> list = links.list();
    CompanionMessagePortsSlot::change([list](CompanionMessagePorts& ports) {
        ports.SendLineToViewer = [list](const QString& hostId, const QString& line) {
            const TViewerList::Link link = ConnectedLink(list, hostId);
            return link && link->SendLine(line);
        };
    });
    if (!server)
        return;
    server->changeHooks([list](PipeServerHooks& hooks) {
        hooks.SendReceiveFileAndSendToCliboard = [list](const QString& hostId, const QString& completePath, int64_t fileSize) {
            const TViewerList::Link link = ConnectedLink(list, hostId);
            return link && link->SendReceiveFileAndSendToCliboard(completePath, fileSize);
        };
        hooks.StopFileInViewer = [list](const QString& hostId, const QString& idFile) {
            const TViewerList::Link link = ConnectedLink(list, hostId);
            return link && link->SendStopFile(idFile);
        };
    });
}

void RemoveViewerLinkHooks(TPipeServer* server) {
    CompanionMessagePortsSlot::change([](CompanionMessagePorts& ports) { ports.SendLineToViewer = {}; });
    if (server)
        server->changeHooks([](PipeServerHooks& hooks) {
            hooks.SendReceiveFileAndSendToCliboard = {};
            hooks.StopFileInViewer = {};
        });
}
