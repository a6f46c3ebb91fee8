#pragma once
// A peer message relayed by the signalling service, read from its text: who sent it, its type,
// the sender's device and remote GUID, and its payload object. The payload travels as a string
// holding JSON; a mobile sender ("IOS") may also embed it as an object, or put text before the
// JSON. Everything is read under the outside-JSON limits. Pure functions; any thread.

#include "server/server_frame_reader.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

enum class PeerPayloadState : uint8_t {
    None,       // no payload, or an empty one ("GetPayload void")
    Read,       // `payload` holds the object
    Malformed,  // a payload that is no JSON object ("GetPayload EX")
};

struct ReceivedPeerMessage {
    QString text{};  // the frame exactly as received
    ServerFrame frame{};
    QString from{};
    QString type{};
    QString device{};  // "$.device"; empty when absent
    QString guid{};    // "$.remoteguid"; empty when absent
    PeerPayloadState payloadState = PeerPayloadState::None;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();  // empty unless Read
};

// Nothing when the text is no JSON object, or "from" or "type" is no text or empty.
std::optional<ReceivedPeerMessage> ReadPeerMessage(const QString& text);

// A payload member as text: a string as it is, a number as its decimal JSON text (a candidate's
// "label" is a number); empty when absent or of another kind.
QString PayloadText(const ReceivedPeerMessage& message, const char* key);
