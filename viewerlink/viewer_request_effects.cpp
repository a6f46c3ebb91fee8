#include "viewerlink/viewer_request_effects.h"

#include "companions/chat_messages.h"
#include "companions/companion_message_sender.h"
#include "companions/file_viewer_messages.h"
#include "foundation/db_user.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "viewerlink/viewer_request_messages.h"
#include "viewerlink/viewer_web_calls.h"

namespace {

// The host's row of the history, written through a connection of this thread's own.
void StoreHostInHistory(const QString& folder, const QString& hostId, const ControlledHost& host) {
    if (folder.isEmpty())
        return;
    TDBUser database(folder);
    const QString error = database.ConnectDB();
    if (!error.isEmpty()) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoControlConnectToHost] ") + error, true);
        return;
    }
    database.InsertHistoryHostConnection({.host_id = hostId,
                                          .Host_computername = host.computer_name,
                                          .Host_computerdescr = host.computer_descr,
                                          .Host_companyorganization = host.organization_name,
                                          .Host_password = QString(),
                                          .Host_ip = host.ipaddress_public,
                                          .Host_lanip = host.ipaddress_lan,
                                          .Host_language = host.language,
                                          .Host_country = host.country,
                                          .Host_osversion = host.os_version_full,
                                          .Host_username = host.username,
                                          .Host_versionremote = host.version_remote,
                                          .Host_screenw = host.screen_width,
                                          .Host_screenh = host.screen_height,
                                          .Last_connection_datetime = Clock::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")),
                                          .Last_connection_pid = QString(),
                                          .Last_connection_duration = 0,
                                          .mac_address = host.mac_address});
}

void SendToCompanion(CT_ClientType type, const QString& line) {
    if (TPipeServer* server = CompanionMessagePipe())
        server->SendMSgToClient(type, line);
}

}  // namespace

ViewerSenderFacts CurrentViewerSenderFacts() {
    const CT_ComputerInfo computer = GV_ComputerInfo;
    return ViewerSenderFacts{
        .idRemote = GV_IDRemote,
        .computerDescr = GV_ComputerDescr,
        .computerName = GV_ComputerName,
        .ipAddressLan = computer.IpLan,
        .ipAddressPublic = computer.Ip,
        .organizationName = GV_CompanyNameOrganization,
        .versionText = GV_VersionFull,
        .versionNumber = GV_VersionNumber,
        .useDefaultIce = GV_WebSocketHost.get() != Deployment::endpoints().globalSignallingHost,
        .isOnBook = GV_NewConnectionParam.get().isOnBook,
        .thumbnailWidth = GV_ThumbnailWidth,
        .thumbnailHeight = GV_ThumbnailHeight,
        .clipboardUtilsPath = GV_ClipboardUtilsFolder.get() + GV_ClipboardUtilsExeName.get(),
    };
}

ViewerRequestEffects::ViewerRequestEffects(TPipeViewer& link, std::weak_ptr<TPipeViewer> owner,
                                           MainFormHandle<IMainFormInterface> window, ThumbnailWorkers& thumbnails)
    : FLink(link), FOwner(std::move(owner)), FWindow(std::move(window)), FThumbnails(thumbnails) {}

void ViewerRequestEffects::Reply(const QString& line) {
    if (FLink.connected())
        FLink.SendLine(line);
}

std::optional<ControlledHost> ViewerRequestEffects::ControlConnectToHost(const QString& hostId) {
    std::optional<ControlledHost> host = RequestControlConnectHost(hostId);
    if (host)
        StoreHostInHistory(FLink._pathDB, hostId, *host);
    return host;
}

std::optional<QString> ViewerRequestEffects::AddressBookGroups() { return RequestAddressBookGroups(); }

std::optional<QString> ViewerRequestEffects::RegisterConnectionStats(const ConnectionStatsReport& report) {
    return RequestConnectionStats(FLink._IDHost, report);
}

void ViewerRequestEffects::StoreThumbnail(const ThumbnailReport& report) {
    FThumbnails.start([report, folder = FLink._pathDB] { return StoreSessionThumbnail(report, folder); },
                      [owner = FOwner] {
                          if (const std::shared_ptr<TPipeViewer> link = owner.lock(); link && link->connected())
                              link->SendLine(ThumbnailDoneReply());
                      });
}

void ViewerRequestEffects::ForwardToChat(const QString& line) { SendToCompanion(TCT_Chat, line); }
void ViewerRequestEffects::ForwardToFileViewer(const QString& line) { SendToCompanion(TCT_CLIREW, line); }
void ViewerRequestEffects::SendClipTextToFileViewer(const QString& text) { GF_SendClipToFileViewer(text); }
void ViewerRequestEffects::OpenChat(const QString& hostId) { GF_OpenChat(hostId); }
void ViewerRequestEffects::CreateChatRoom(const QString& hostId) { GF_CreateNewChatRoom(hostId, true); }
