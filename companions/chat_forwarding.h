#pragma once
// Where a chat program's message for a peer goes (the pipe server's SENDCHATMSG): to the
// desktop-viewer program of a host this program controls, or to a controller of this host.

#include <QString>

// Writes the message as one line directly on that host's desktop-viewer link (not through the
// pipe server's queue); logs "[GF_SendChatMSGByDeskViewer] id not found " + id when there is none.
// Called on the pipe server's receive thread.
void GF_SendChatMSGByDeskViewer(const QString& HostId, const QString& Message);
// Hands the message to the desktop-control component, which sends it to that controller as a
// chat packet. Any thread.
void GF_SendChatMSGToPeer(const QString& ControlId, const QString& Message);
