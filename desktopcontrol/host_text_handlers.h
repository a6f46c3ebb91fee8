#pragma once
// The host's handlers of the messages a controller sends (peer_messages.h), each registered on the
// host's router (peer_text_dispatch.cpp), one file per concern: the session (liveness, rights,
// desktop state, streaming, requests to the program); the file manager's go to the files service
// (files/host_file_manager.h), the clipboard's
// requests go to its service (clipboard/clipboard_service.h), and so do the screen's: monitors,
// display modes, the video quality and the privacy screen (screen/screen_service.h). Each runs on the dispatching thread; a failure is thrown to the
// router, which logs it.

#include "transport/protocol/peer_messages.h"

#include <QString>
#include <memory>

class IPeer;
struct TPeerTextServices;

// What a handler is handed beside its message (peer_messages.h), read once by the codec: the
// session's services (peer_text_dispatch.h), the sender and the text as received.
struct THostTextCall {
    const TPeerTextServices& Session;
    const std::shared_ptr<IPeer>& Sender;
    const QString& Id;
    const QString& Data;

    // The client's peer of the sender; null once the client no longer holds it (the peer left
    // while its text waited).
    std::shared_ptr<IPeer> HeldPeer() const;
    // A line of the session's log (debug only unless Error).
    void Log(const QString& Line, bool Error = false) const;
    // The handler failed: an error line with (a bounded part of) the text received.
    void LogFailure(const QString& Why) const;
    // The text to a peer through the guarded send (3000 ms); false when it did not go.
    bool SendSecured(const QString& idPeer, const QString& Text) const;
};

using THostTextHandler = void (*)(const THostTextCall& Call);

// Liveness, rights, desktop state, streaming and requests to the program (host_text_session.cpp).
void HostImAlive(const peer_message::HeartBeatAnswer& Message, const THostTextCall& Call);
void HostRightsRequest(const peer_message::RightsRequest& Message, const THostTextCall& Call);
void HostGUIStateRequest(const peer_message::DesktopStateRequest& Message, const THostTextCall& Call);
void HostRestartStreaming(const peer_message::StreamRestartRequest& Message, const THostTextCall& Call);
void HostAnswerInfoRequest(const peer_message::HostInfoRequest& Message, const THostTextCall& Call);
void HostExec(const peer_message::ProgramRequest& Message, const THostTextCall& Call);

// Typing a text on this desktop and the lock-screen question (host_text_session.cpp).
void HostTypeText(const peer_message::TypeTextRequest& Message, const THostTextCall& Call);
void HostLogonQuestion(const peer_message::LogonQuestion& Message, const THostTextCall& Call);

