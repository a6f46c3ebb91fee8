#pragma once
// The invitations this computer sends through the signalling service, each carrying a code of
// its own identifier and current password (connection_codes.h): "invite" asks a host to connect
// back here within 60 minutes; "session_invite" leaves an invitation in other users' inboxes for
// a validity the user chose. The service relays both without a grant. Main thread (they read the
// program-wide identity and write through the hub, whose send is safe from any thread).

#include "foundation/custom_types.h"
#include "server/remote_main_form.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// How long a connect-back invitation stays valid.
inline constexpr int kConnectBackValidityMinutes = 60;

// "invite" to `id` with {"code": the XOR-hex code}, written with the ASCII frame writer.
void SendInviteToConnect(IRemoteMainForm& hub, const QString& id);
// The same through the plain writer of the web API's JSON; logs "Send to server INVITE to" + id
// first, and sends nothing when the payload cannot be built (logged).
void SendInviteToConnect2(IRemoteMainForm& hub, const QString& id);

struct SessionInvitationRequest {
    QStringList tslIdDest{};  // identifiers, blanks allowed ("123 456 789")
    CT_TimeUnit UnitToInc = CT_TimeUnit::minutes;
    int64_t ValueToInc = 0;
    QString note{};
    bool AllowFileSharing = false;
    bool AllowOnlyVieving = false;
    bool ShareClipboard = false;
    bool NeedApprovation = false;
};

// One code for every receiver (the password's digest, never the password), then "session_invite"
// to each identifier in order. Stops at the first entry that is not a nine-digit identifier once
// its blanks are removed and returns false; what was sent before stays sent. True when every entry
// was sent.
bool SendInviteToSession(IRemoteMainForm& hub, const SessionInvitationRequest& request);
