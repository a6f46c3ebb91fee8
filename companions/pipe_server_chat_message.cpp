#include "companions/pipe_server_chat_message.h"

#include <string>

namespace {

constexpr std::string_view kMessage = "$.msgtopeer";
constexpr std::string_view kRoom = "$.msgtopeer.chatRoomInfo";

std::string At(std::string_view base, std::string_view key) { return std::string(base) + '.' + std::string(key); }

void CopyWhenPresent(const PipeJsonReader& json, std::string_view base, PipeJson::Object& into, std::string_view key) {
    if (const std::optional<QString> value = json.text(At(base, key)))
        PipeJson::setText(into, key, *value);
}

// The room as the receivers know it; its "type" stays behind (it only chose the road).
PipeJson::Object Room(const PipeJsonReader& json) {
    PipeJson::Object room = PipeJson::Object::object();
    PipeJson::setText(room, "ownerAdmin", json.textOr(At(kRoom, "ownerAdmin")));
    CopyWhenPresent(json, kRoom, room, "startTime");
    const std::string peersPath = At(kRoom, "peers");
    if (const PipeJson::Object* peers = json.find(peersPath)) {
        PipeJson::Object list = PipeJson::Object::array();
        if (peers->is_array() || peers->is_object())
            for (const PipeJson::Object& peer : *peers)
                list.push_back(PipeJsonReader::valueText(peer).toStdString());
        room["peers"] = std::move(list);
    }
    return room;
}

}  // namespace

std::optional<ChatMessageForPeer> BuildChatMessageForPeer(const PipeJsonReader& json) {
    if (!json.has(kMessage) || !json.has(At(kMessage, "receiverPeer")) || !json.has(kRoom))
        return std::nullopt;
    ChatMessageForPeer result;
    result.receiver = json.textOr(At(kMessage, "receiverPeer"));
    // A message that names a host's own room goes to the controller, whatever the room says.
    result.toViewer = json.textOr(At(kRoom, "type")) == QLatin1String("H") && !json.has(At(kMessage, "IdHostChat"));

    PipeJson::Object message = PipeJson::Object::object();
    CopyWhenPresent(json, kMessage, message, "IdHostChat");
    if (result.toViewer)
        PipeJson::setText(message, "command", QStringLiteral("SENDCHATMSG"));
    for (const char* key : {"time", "text", "SenderPeer", "direction", "receiverPeer", "forwardMsg"})
        CopyWhenPresent(json, kMessage, message, key);
    message["chatRoomInfo"] = Room(json);
    result.message = PipeJson::write(message);
    return result;
}
