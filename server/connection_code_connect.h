#pragma once
// Connecting with a code instead of an identifier and a password: a connection string pasted into
// the home page or received with a connect-back invitation (XOR-hex, the password in clear), and
// a session invitation accepted from the inbox (encrypted, the password's digest, with the
// invitation's options). An empty, expired or malformed code is logged and goes no further; an
// expired one also shows "String validity expired" in the home page's error label. Nothing raises
// to the caller. Main thread.

#include "server/outgoing_connection.h"

#include <QString>

// `code` empty: the home page's ID box, trimmed. `prov` "INVITE": the code is a session
// invitation's (encrypted) and connects without its options.
void ConnectionWithConnectCODE(OutgoingConnection& connection, const QString& code, const QString& hashed_password,
                               const QString& prov = {});
// A session invitation's code; the connection carries its options ("INVITE").
void ConnectionWithInviteCODE(OutgoingConnection& connection, const QString& code, const QString& hashed_password,
                              const InviteOptions& options);
