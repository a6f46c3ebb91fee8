#pragma once
// The dispatcher of a peer's command texts. A kind the peer protocol's codec reads
// (transport/protocol/peer_messages.h: the text words and the session's JSON commands) is read
// once there and handed to the router of this side for the sender (host or controller), which
// applies the gate's mirror rule and runs the handler registered for its type. Any other text
// command that reaches this far (a transfer word the engine did not take, a word of no kind) is
// only looked up in the vocabulary (peer_text_vocabulary.h). Then, after a word marked for it, a
// word without a handler, a text that is no command, or a failure, the contact event
// OnPeerEvent(id, TPE_Msg) tells the program the peer is alive; a JSON command never raises it.
// A failure ends the handler at once and leaves one error line with the text's word and length. Events are raised
// directly on the dispatching thread, which is never the main thread.
//
// The handlers reach the session through the services it hands over (TPeerTextServices), never
// through the session component itself.

#include "desktopcontrol/session/session_parts.h"
#include "transport/protocol/peer_codec.h"

#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

class CallService;
class ClipboardService;
class ControllerService;
class FileTransferDispatcher;
class FilesService;
class IPeer;
class InputService;
class PrintingService;
class ScreenService;
class ViewerScreenService;

// What the routers' handlers use of the session: its shared parts, its services and the few
// operations its owner keeps, made once by the owner at its creation and outliving every dispatch.
struct TPeerTextServices {
    SessionParts Parts;
    ScreenService& Screen;
    ViewerScreenService& ViewerScreen;
    FilesService& Files;
    ClipboardService& Clipboard;
    ControllerService& Controllers;
    CallService& Calls;
    InputService& Input;
    PrintingService& Printing;
    // Whether the program runs inside a remote session of the system (fixed at creation).
    bool RemoteDesktopSession = false;
    // Whether this side's session is locked (the lock-screen question's answer).
    std::function<bool()> SessionLocked;
    // A controller's call closed (the session's ReqCloseCall).
    std::function<void(const QString& idPeer)> CloseControllerCall;
    // The engine's dispatcher for one message: false (nothing done) without a bound engine.
    std::function<bool(const std::function<void(FileTransferDispatcher&)>& Use)> WithTransferDispatcher;
};

// A text a peer sent on its command channel, off the main thread: read once by the peer
// protocol's codec; a kind it reads goes to its router, any other text to the file transfer's
// dispatcher, what remains to the text dispatcher unless it was a JSON object. Guarded and logged
// as the client's "ClientWebRTCReceiveData".
void ReceivePeerText(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data);
// A JSON command handed in as a document (ClientWebRTCReceiveDataJSON), off the main thread: its
// router, or else the file transfer's dispatcher.
void ReceivePeerJSON(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender,
                     const nlohmann::ordered_json& JSON);
// The document as the text it is routed as (one line, invalid UTF-8 replaced).
QString PeerJSONText(const nlohmann::ordered_json& JSON);

// A kind of the peer protocol's codec, read once and routed (the contact event follows as above);
// false, with nothing done, for a text of no kind the codec knows. Decoded: the codec's reading of
// Data, when the caller has it already.
bool DispatchPeerMessage(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data);
bool DispatchPeerMessage(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data,
                         const PeerDecoded& Decoded);
// Any other text command, by the vocabulary.
void DispatchPeerTextCommand(const TPeerTextServices& Session, const std::shared_ptr<IPeer>& Sender, const QString& Data);

// How much of a peer's text a log line repeats: a peer's text has no bound of its own.
inline constexpr qsizetype kLoggedPeerTextLimit = 1000;
