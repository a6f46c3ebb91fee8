#include "server/peer_message_reader.h"

#include "foundation/outside_json_reader.h"

namespace {

using nlohmann::ordered_json;

std::optional<ordered_json> ObjectFromText(const std::string& utf8) {
    OutsideJsonRead read = ReadOutsideJson(utf8);
    if (!read.value || !read.value->is_object())
        return std::nullopt;
    return std::move(*read.value);
}

// A mobile sender's payload: an embedded object, a string holding one, or a string with text
// before the object (the object is taken from its first brace on).
std::optional<ordered_json> MobilePayload(const ordered_json& member) {
    if (member.is_object())
        return member;
    const std::string& text = member.get_ref<const std::string&>();
    if (std::optional<ordered_json> object = ObjectFromText(text))
        return object;
    const std::size_t brace = text.find('{');
    if (brace == std::string::npos)
        return std::nullopt;
    return ObjectFromText(text.substr(brace));
}

void ReadPayload(ReceivedPeerMessage& message) {
    const auto found = message.frame.object.find("payload");
    if (found == message.frame.object.end() || found->is_null())
        return;
    const bool mobile = message.device == QLatin1String("IOS");
    if (found->is_string() && found->get_ref<const std::string&>().empty())
        return;
    if (!found->is_string() && !(mobile && found->is_object())) {
        message.payloadState = PeerPayloadState::Malformed;
        return;
    }
    std::optional<ordered_json> object = mobile ? MobilePayload(*found) : ObjectFromText(found->get_ref<const std::string&>());
    if (!object) {
        message.payloadState = PeerPayloadState::Malformed;
        return;
    }
    message.payload = std::move(*object);
    message.payloadState = PeerPayloadState::Read;
}

}  // namespace

std::optional<ReceivedPeerMessage> ReadPeerMessage(const QString& text) {
    std::optional<ServerFrame> frame = ReadServerFrame(text);
    if (!frame)
        return std::nullopt;
    ReceivedPeerMessage message{.text = text, .frame = std::move(*frame)};
    message.from = message.frame.text("from");
    message.type = message.frame.text("type");
    if (message.from.isEmpty() || message.type.isEmpty())
        return std::nullopt;
    message.device = message.frame.text("device");
    message.guid = message.frame.text("remoteguid");
    ReadPayload(message);
    return message;
}

QString PayloadText(const ReceivedPeerMessage& message, const char* key) {
    const auto found = message.payload.find(key);
    if (found == message.payload.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get_ref<const std::string&>());
    if (found->is_number())
        return QString::fromStdString(found->dump());
    return {};
}
