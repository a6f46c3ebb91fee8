#include "companions/inbox_requests.h"

#include "companions/companion_message_sender.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex ConnectorLock;
InboxInvitationConnector Connector;

InboxInvitationConnector connector() {
    std::lock_guard lock(ConnectorLock);
    return Connector;
}

// The user database on a connection of the caller's own; throws with the connection's error.
std::unique_ptr<TDBUser> openUserDatabase() {
    auto database = std::make_unique<TDBUser>(GV_UserFolder.get());
    const QString error = database->ConnectDBNoCreate();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    return database;
}

std::string key(const char* name) { return name; }

PipeJson::Object inviteObject(const InboxInvite& invite) {
    PipeJson::Object item = PipeJson::Object::object();
    PipeJson::setText(item, "id", invite.id);
    PipeJson::setText(item, "code", invite.code);
    PipeJson::setText(item, "note", invite.note);
    PipeJson::setText(item, "remoteIdFrom", invite.remoteIdFrom);
    PipeJson::setText(item, "arrivalDate", DateTimeToLocaleString(invite.arrivalDate));
    PipeJson::setText(item, "allowFileSharing", invite.allowFileSharing);
    PipeJson::setText(item, "allowOnlyVieving", invite.allowOnlyVieving);
    PipeJson::setText(item, "shareClipboard", invite.shareClipboard);
    PipeJson::setText(item, "needApprovation", invite.needApprovation);
    return item;
}

bool sendToInbox(const QString& text) {
    TPipeServer* server = CompanionMessagePipe();
    return server && server->SendMSgToClient(TCT_INBOX, text);
}

QString what(const std::exception& error) { return QString::fromLocal8Bit(error.what()); }

}  // namespace

void SetInboxInvitationConnector(InboxInvitationConnector value) {
    std::lock_guard lock(ConnectorLock);
    Connector = std::move(value);
}

void GF_SendChangeLangToInboxViewer(const QString& Language) {
    try {
        PipeJson::Object message = PipeJson::command(QStringLiteral("CHANGELANG"));
        PipeJson::setText(message, "language", Language);
        const QString text = PipeJson::write(message);
        if (text.isEmpty())
            return;
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_SendChangeLangToInboxViewer] Send to client "), false);
        sendToInbox(text);
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_SendChangeLangToInboxViewer] error ") + what(error), true);
    }
}

void GF_SendInviteToInboxViewer() {
    try {
        QList<InboxInvite> invites;
        {
            const auto database = openUserDatabase();
            invites = database->GetAllInboxInvite();
        }
        PipeJson::Object message = PipeJson::command(QStringLiteral("INVITELIST"));
        PipeJson::Object list = PipeJson::Object::array();
        for (const InboxInvite& invite : invites)
            list.push_back(inviteObject(invite));
        message[key("invites")] = std::move(list);
        const QString text = PipeJson::write(message);
        if (text.isEmpty())
            return;
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_SendInviteToInboxViewer] Send to client "), false);
        sendToInbox(text);
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_SendInviteToInboxViewer] error ") + what(error), true);
    }
}

void GF_ConnectwithConnectionCodeFromInboxViewer(const InboxCodeConnection& request) {
    try {
        openUserDatabase()->UpdateInviteAsViewed(request.id);
        const InboxInvitationConnector connect = connector();
        if (!connect.isValidInviteConnString || !connect.ConnectionWithInviteCODE) {
            GF_WriteLog(QStringLiteral("[UNGlobalFunctions.GF_ConnectwithConnectionCodeFromInboxViewer] error no connection "
                                       "codes"),
                        true);
            return;
        }
        if (!connect.isValidInviteConnString(request.code))
            return;
        connect.ConnectionWithInviteCODE(request.code, QStringLiteral("1"), request.AllowFileSharing,
                                         request.AllowOnlyVieving, request.ShareClipboard, request.NeedApprovation);
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UNGlobalFunctions.GF_ConnectwithConnectionCodeFromInboxViewer] error ") + what(error),
                    true);
    }
}

void GF_DeleteInvite(const QString& id) {
    try {
        const auto database = openUserDatabase();
        if (id.isEmpty())
            database->DeleteAllInvite();
        else
            database->DeleteInviteById(id);
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UNGlobalFunctions.GF_DeleteInvite] error ") + what(error), false);
    }
}

void InstallInboxRequestHooks(TPipeServer& server) {
    server.changeHooks([](PipeServerHooks& hooks) {
        hooks.SendInviteToInboxViewer = [] { GF_SendInviteToInboxViewer(); };
        hooks.ConnectwithConnectionCodeFromInboxViewer = [](const InboxCodeConnection& request) {
            GF_ConnectwithConnectionCodeFromInboxViewer(request);
        };
        hooks.DeleteInvite = [](const QString& id) { GF_DeleteInvite(id); };
    });
}
