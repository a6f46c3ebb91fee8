#pragma once
// The exchange with the inbox viewer: the two messages the program sends it (CHANGELANG and
// INVITELIST) and the handlers of its three requests, each on a database connection of its own,
// so they may run on the pipe's thread beside the inbox thread. Any thread.

#include "companions/pipe_server_hooks.h"

#include <QString>
#include <functional>

class TPipeServer;

// What accepting an invitation needs of the connection-code part: whether a code decrypts and is
// not expired yet, and the connection to the inviting host (code, "1" for an already hashed
// password, then the four options). Until it is filled a code counts as not valid (logged).
struct InboxInvitationConnector {
    std::function<bool(const QString& code)> isValidInviteConnString;
    std::function<void(const QString& code, const QString& password, const QString& allowFileSharing,
                       const QString& allowOnlyVieving, const QString& shareClipboard, const QString& needApprovation)>
        ConnectionWithInviteCODE;
};
void SetInboxInvitationConnector(InboxInvitationConnector connector);

// CHANGELANG with the new language name.
void GF_SendChangeLangToInboxViewer(const QString& Language);
// INVITELIST with the pending invitations (not expired, not viewed), in the database's order;
// "invites":[] when there is none, so that the viewer drops a list that is no longer pending.
void GF_SendInviteToInboxViewer();
// OTPCONN: marks the invitation viewed; connects when its code is valid.
void GF_ConnectwithConnectionCodeFromInboxViewer(const InboxCodeConnection& request);
// DELETEBYID with an id, DELETEALL with an empty one.
void GF_DeleteInvite(const QString& id);

// Fills the server's inbox slots with the handlers above.
void InstallInboxRequestHooks(TPipeServer& server);
