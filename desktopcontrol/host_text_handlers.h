#pragma once
// The host's handlers of the words a controller sends (peer_text_vocabulary.h), one file per
// concern: monitors and screen, the session (liveness, rights, desktop state, streaming, requests
// to the program), the file manager, the clipboard, the video quality and the privacy screen.
// Each runs on the dispatching thread; a failure is thrown to the dispatcher, which logs it.

#include "transport/protocol/peer_messages.h"
#include "transport/protocol/peer_text_command.h"

#include <QString>
#include <memory>

class IPeer;
class TZRTCDesktopControl;

// A word the codec reads (peer_messages.h) reaches its handler through the router with its
// message; `Command` is then empty (the text was read once, by the codec).
struct THostTextCall {
    TZRTCDesktopControl& Control;
    const std::shared_ptr<IPeer>& Sender;
    const QString& Id;
    const TPeerTextCommand& Command;
    const QString& Data;

    // The client's peer of the sender; null once the client no longer holds it (the peer left
    // while its text waited).
    std::shared_ptr<IPeer> HeldPeer() const;
    // A line of the component's log (debug only unless Error).
    void Log(const QString& Line, bool Error = false) const;
    // The text to a peer through the guarded send (3000 ms); false when it did not go.
    bool SendSecured(const QString& idPeer, const QString& Text) const;
};

using THostTextHandler = void (*)(const THostTextCall& Call);

// Monitors and screen (host_text_monitors.cpp).
void HostChangeActiveMonitor(const THostTextCall& Call);
void HostPowerOffMonitors(const THostTextCall& Call);
void HostPowerOnMonitors(const THostTextCall& Call);
void HostScreenRequest(const THostTextCall& Call);
void HostMonitorResolutions(const THostTextCall& Call);
void HostChangeDisplayMode(const THostTextCall& Call);

// Liveness, rights, desktop state, streaming and requests to the program (host_text_session.cpp).
void HostImAlive(const THostTextCall& Call);
void HostRightsRequest(const THostTextCall& Call);
void HostGUIStateRequest(const THostTextCall& Call);
void HostRestartStreaming(const THostTextCall& Call);
void HostAnswerInfoRequest(const peer_message::HostInfoRequest& Message, const THostTextCall& Call);
void HostExec(const THostTextCall& Call);

// The file manager (host_text_files.cpp).
void HostListFolder(const peer_message::FolderListRequest& Message, const THostTextCall& Call);
void HostListFolderOO(const peer_message::FolderListRequestOO& Message, const THostTextCall& Call);
void HostRename(const peer_message::RenameRequest& Message, const THostTextCall& Call);
void HostDelete(const peer_message::DeleteRequest& Message, const THostTextCall& Call);
void HostMakeFolder(const peer_message::MakeFolderRequest& Message, const THostTextCall& Call);

// The clipboard (host_text_clipboard.cpp).
void HostSendClipboard(const THostTextCall& Call);
void HostClipboardFilesRequest(const THostTextCall& Call);
void HostReadClipboardRequest(const THostTextCall& Call);
void HostSpecialPasteRequest(const THostTextCall& Call);

// The video quality and the privacy screen (host_text_video.cpp).
void HostVideoQuality(const THostTextCall& Call);
void HostPrivacyScreen(const THostTextCall& Call);
