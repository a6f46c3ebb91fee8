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

#include "transport/protocol/peer_codec.h"

#include <QString>
#include <memory>

class IPeer;
class TZRTCDesktopControl;

// A kind of the peer protocol's codec, read once and routed (the contact event follows as above);
// false, with nothing done, for a text of no kind the codec knows. Decoded: the codec's reading of
// Data, when the caller has it already.
bool DispatchPeerMessage(TZRTCDesktopControl& Control, const std::shared_ptr<IPeer>& Sender, const QString& Data);
bool DispatchPeerMessage(TZRTCDesktopControl& Control, const std::shared_ptr<IPeer>& Sender, const QString& Data,
                         const PeerDecoded& Decoded);
// Any other text command, by the vocabulary.
void DispatchPeerTextCommand(TZRTCDesktopControl& Control, const std::shared_ptr<IPeer>& Sender, const QString& Data);

// How much of a peer's text a log line repeats: a peer's text has no bound of its own.
inline constexpr qsizetype kLoggedPeerTextLimit = 1000;
