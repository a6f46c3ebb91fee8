#pragma once
// The invitation badge thread counts the unviewed invitations every 10 s; a stored session
// invitation asks it to count at its next 20-ms step instead, so the badge follows at once. The
// request is a program-wide flag: set by whoever stored an invitation, taken by the badge thread.
// Any thread.

// Asks for a count at the badge thread's next step.
void RequestInviteBadgeCount();
// True once after one or more requests; the request is cleared by taking it.
bool TakeInviteBadgeCountRequest();
