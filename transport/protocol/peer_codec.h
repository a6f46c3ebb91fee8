#pragma once
// The codec of the peer messages (peer_messages.h): the only place where their texts are written
// or read. A received text is cut once (peer_text_command.h), its word looked up once, and its
// fields checked against their bounds here, so that a handler receives a value it can use as it
// stands. Pure and thread-safe.

#include "transport/peer_gate.h"
#include "transport/protocol/peer_input_messages.h"
#include "transport/protocol/peer_messages.h"

#include <QString>
#include <cstdint>
#include <optional>

// The message's text, as it goes behind the data channel's text tag '0': its text command, or its
// JSON object for the session's JSON commands. Empty (and logged) when a field holds a character
// the form cannot carry (a "|" anywhere, a "<" inside a list item): it would shift every later
// field at the peer. Any thread.
QString EncodePeerMessage(const PeerMessage& Message);

enum class PeerDecodeError : uint8_t {
    None,
    NoCommand,    // not a text command (it does not begin with "|")
    NotInCodec,   // a word of no kind the codec knows (the older dispatchers may know it)
    Malformed,    // a kind of the codec whose fields are missing or out of bounds
};

struct PeerDecoded {
    std::optional<PeerMessage> Message;
    PeerDecodeError Error = PeerDecodeError::None;
    QString Reason;  // for Malformed: which field and why
    bool Json = false;  // the text read as a JSON object (of a kind or not)

    bool ok() const { return Message.has_value(); }
};

// Reads one received text: a text that begins with "{" (blanks before it aside) as a JSON object,
// parsed once with the outside-JSON limits; any other as a text command. Never throws; any thread.
PeerDecoded DecodePeerText(const QString& Text);

// The word of the message's kind ("GListFile").
const char* PeerMessageWord(const PeerMessage& Message);
// What the message asks of the side that receives it, for the gate: the vocabulary's side of its
// word (a controller's word, a host's word).
PeerAction PeerMessageAction(const PeerMessage& Message);
// Whether the contact event follows the message's handling (the vocabulary's mark; never after a
// JSON command).
bool PeerMessageRaisesContact(const PeerMessage& Message);
// Whether the kind travels as a JSON object rather than as text.
bool PeerMessageIsJson(const PeerMessage& Message);

// What a log line may repeat of a received text: the word of its command ("|CLogin|"), or the
// name of its JSON command, and its length; never a field, which may be a password, a typed text
// or a token. Decoded: the codec's reading of Text, when the caller has it (it names a JSON
// command without parsing the text again). Any thread.
QString PeerTextForLog(const QString& Text);
QString PeerTextForLog(const QString& Text, const PeerDecoded& Decoded);

// --- The input events of the desktop-event tag '3' (peer_input_messages.h) -----------------------
// Written and read in peer_input_codec.cpp.

// The event's text, as it goes behind the tag. Empty (and logged) when a field holds a character
// its form cannot carry (a "|"; or a layout name longer than a reader takes). Any thread.
QString EncodePeerInput(const PeerInputEvent& Event);

enum class PeerInputDecodeError : uint8_t {
    None,
    Ignored,    // no event this side acts on: not a text command, an unknown verb, sub-verb, button or
                // name, a key code below 0 where the kind needs one
    Malformed,  // a known kind whose fields are missing or out of bounds
};

struct PeerInputDecoded {
    std::optional<PeerInputEvent> Event;
    PeerInputDecodeError Error = PeerInputDecodeError::None;
    QString Reason;  // for Malformed: which field and why (never the field's text)

    bool ok() const { return Event.has_value(); }
};

// Reads one received input text. Never throws; any thread; costs no more than the fields its kind
// reads, whatever the text's length.
PeerInputDecoded DecodePeerInput(const QString& Text);
