#pragma once
// The main window's invitation controls, decided here and drawn by the window: Ctrl+I in the home
// page's ID box (invite that host to connect back) and the badge of unviewed session invitations.
// Main thread.

#include "server/invitation_window.h"
#include "server/remote_main_form.h"

#include <QString>

// Ctrl+I: when the box's trimmed text is a nine-digit identifier (blanks allowed), asks "Are you
// sure you want to invite @1 ?" with the identifier in groups of three and, on Yes, sends the
// connect-back invitation to it. True when it was sent. The window consumes the key either way.
bool InviteFromIdBox(const QString& idBoxText, IInvitationWindow& window, IRemoteMainForm& hub);

// What the badge shows for a count of unviewed invitations (ShowInvite).
struct InviteBadgeView {
    bool visible = false;
    QString text{};        // the count; "0" while hidden
    bool buttonEnabled = false;
    QString hint{};        // translated; empty while hidden
};
// No invitation hides the badge and disables its button whatever they showed before; one or more
// show the count with "You have a new invite" or "You have @1 new invites".
InviteBadgeView InviteBadgeFor(int numInvites);
