#pragma once
// What the pipe server's commands hand on to the parts built around it: the inbox viewer's
// requests go to the invitations, chat messages to the chat forwarding, a clipboard file of a
// host this program controls to that host's desktop-viewer link, and the drop-target enquiry to
// the pipe bridge. Each of those parts fills its own slots on the process's server when it
// starts; a command whose slot is empty is logged and does nothing.

#include <QString>
#include <cstdint>
#include <functional>

// OTPCONN: the inbox viewer accepts an invitation; every value as the viewer sent it ("1"/"0"
// for the flags, empty when absent).
struct InboxCodeConnection {
    QString id;
    QString code;
    QString AllowFileSharing;
    QString AllowOnlyVieving;
    QString ShareClipboard;
    QString NeedApprovation;
};

struct PipeServerHooks {
    // GIVEMEINVITE: INVITELIST to the inbox viewer.
    std::function<void()> SendInviteToInboxViewer;
    // OTPCONN: connect with the invitation's code.
    std::function<void(const InboxCodeConnection& request)> ConnectwithConnectionCodeFromInboxViewer;
    // DELETEBYID with its id; DELETEALL with an empty id (every invitation).
    std::function<void(const QString& id)> DeleteInvite;
    // SENDCHATMSG: the rebuilt message to the desktop viewer of a host this program controls, or
    // to a controller of this host as a chat packet.
    std::function<void(const QString& host, const QString& message)> SendChatMSGByDeskViewer;
    std::function<void(const QString& controller, const QString& message)> SendChatMSGToPeer;
    // RECLFI for a host reached only through a desktop viewer: that viewer fetches the file and
    // puts it on the clipboard. False when no link of that host exists.
    std::function<bool(const QString& host, const QString& completePath, int64_t fileSize)>
        SendReceiveFileAndSendToCliboard;
    // ABORTCLIP and ABORTDDF for a file of a host reached only through a desktop viewer: that
    // viewer's engine runs the transfer and stops it. False when no link of that host exists.
    std::function<bool(const QString& host, const QString& idFile)> StopFileInViewer;
    // The drop-target enquiry of GF_GetDropPath: the folder under the pointer of the session's
    // user, asked of the pipe bridge (REQMOTCB). False when the bridge gave no folder in time.
    std::function<bool(const QString& peer, QString& folder)> GetMouseTrap;
};
