#include "desktopcontrol/chat_message_for_chat_program.h"

#include "foundation/exception_text.h"
#include "foundation/outside_json_reader.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMessageKeys[] = {"time", "text", "SenderPeer", "direction", "forwardMsg", "receiverPeer"};
constexpr const char* kRoomKeys[] = {"ownerAdmin", "startTime"};

// The key copied as a string, when present and a string; anything else the controller sent there
// is left out rather than passed on in a shape the chat program does not read.
void CopyText(const Json& from, Json& to, const char* key) {
    const auto found = from.find(key);
    if (found != from.end() && found->is_string())
        to[key] = found->get<std::string>();
}

Json RoomInfo(const Json& room) {
    Json info = Json::object();
    for (const char* key : kRoomKeys)
        CopyText(room, info, key);
    const auto peers = room.find("peers");
    if (peers != room.end() && peers->is_array()) {
        Json list = Json::array();
        for (const Json& peer : *peers)
            if (peer.is_string())
                list.push_back(peer.get<std::string>());
        info["peers"] = std::move(list);
    }
    return info;
}

}  // namespace

QString ChatMessageForChatProgram(const QString& Msg) {
    const OutsideJsonRead read = ReadOutsideJson(Msg.toStdString());
    if (!read.value || !read.value->is_object()) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveChatMessage] REC_JMSG EX ") +
                        OutsideTextForLog(Msg),
                    false);
        return {};
    }
    try {
        const Json& in = *read.value;
        Json message = Json::object();
        for (const char* key : kMessageKeys)
            CopyText(in, message, key);
        const auto room = in.find("chatRoomInfo");
        if (room != in.end() && room->is_object())
            message["chatRoomInfo"] = RoomInfo(*room);
        Json out = Json::object();
        out["command"] = "RECEIVECHATMSG";
        out["msgtopeer"] = std::move(message);
        return PipeJson::write(out);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveChatMessage]JSendMSG EX ") + CurrentExceptionText(),
                    false);
        return {};
    }
}
