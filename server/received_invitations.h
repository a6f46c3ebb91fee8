#pragma once
// Invitations that other users' computers sent here, as the relay of peer messages hands them
// over. "invite" (connect back to the inviter): a short thread hands the work to the main thread,
// which closes the control session the inviter holds here, shows a balloon and connects to the
// inviter with the code, so this computer becomes the inviter's controller. "session_invite":
// kept in the user database (one row per inviter, a newer one replaces it), a balloon, and the
// badge thread asked to count at once; the user accepts it later from the inbox.
//
// A code names the computer it came from; a code that names another computer than the sender is
// dropped, so nobody can close someone else's session here or leave an invitation in another
// computer's name.
//
// Threads: the hooks and the destructor on the main thread; the connect-back's thread only posts
// to the main thread.

#include "foundation/db_user.h"
#include "platform/task_group.h"
#include "server/invitation_window.h"
#include "server/main_thread_mailbox.h"
#include "server/peer_message_reader.h"
#include "server/peer_message_relay.h"

#include <QString>

class OutgoingConnection;

// A longer note is no note a user wrote; the invitation is dropped rather than stored.
inline constexpr int kMaxInvitationNoteChars = 4096;

struct ReceivedInvitationsParts {
    IInvitationWindow* window = nullptr;        // required
    OutgoingConnection* connection = nullptr;   // required: the connect-back
    TDBUser* userDatabase = nullptr;            // the main thread's user database; null: nothing is stored
};

class ReceivedInvitations {
public:
    explicit ReceivedInvitations(ReceivedInvitationsParts parts);
    // Waits for connect-back threads still running; work they left that has not run is dropped.
    ~ReceivedInvitations() = default;
    ReceivedInvitations(const ReceivedInvitations&) = delete;
    ReceivedInvitations& operator=(const ReceivedInvitations&) = delete;

    // The relay's hooks for "invite" and "session_invite".
    void InviteToConnect(const ReceivedPeerMessage& message);
    void InviteToSession(const ReceivedPeerMessage& message);
    // Points the relay's "invite" and "session_invite" hooks at these handlers; the relay must not
    // outlive them.
    void BindToRelay(PeerMessageRelayParts& parts);
    // Connect-back to the inviter `ID` with its connection string `code`, on the main thread soon.
    void RevertConnection(const QString& ID, const QString& code);

private:
    void RevertOnMainThread(const QString& ID, const QString& code);

    ReceivedInvitationsParts FParts;
    MainThreadMailbox FMailbox;
    TaskGroup FThreads;  // after the mailbox: every thread has ended before the mailbox goes
};
