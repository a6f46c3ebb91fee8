#pragma once
// Sending one peer command the way every file-transfer sender does: in the form the peer takes,
// as a text packet on the command channel, retried for up to three seconds.

#include "transport/transfer_session.h"
#include "transport/peer_command.h"

#include <QString>

// The form a command is written in: the one the peer takes, or the text form whatever the peer
// takes (an answer older peers of every version read only as text).
enum class PeerCommandForm { AsPeerTakes, Text };

// Writes `command` in `form` (AsPeerTakes: JSON when the peer takes JSON, unless the command has a
// single form) and sends it with SecureSendPackToPeer (PkT_TXT, kSecureSendTimeoutMs).
// `sentText`, when given, receives the text written, for the caller's log. False without sending
// when the command cannot be written; otherwise the result of the send.
bool SendPeerCommand(ITransferSession& desktopControl, const QString& idPeer, const PeerCommand& command,
                     PeerCommandForm form = PeerCommandForm::AsPeerTakes, QString* sentText = nullptr);
// The same for a text already written (by the peer protocol's codec); false without sending for
// an empty one.
bool SendPeerText(ITransferSession& desktopControl, const QString& idPeer, const QString& text);
