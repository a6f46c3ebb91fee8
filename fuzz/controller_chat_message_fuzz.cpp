// A controller's chat text through the rebuild for the chat program: whatever the controller sent,
// the result is empty or one JSON object on one line, "RECEIVECHATMSG" with only the keys the chat
// program reads, in its order.

#include "foundation/pipe_json.h"
#include "desktopcontrol/chat_message_for_chat_program.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The keys of `object` are a subsequence of `order`.
bool InOrder(const nlohmann::ordered_json& object, std::initializer_list<const char*> order) {
    auto next = order.begin();
    for (auto it = object.begin(); it != object.end(); ++it) {
        while (next != order.end() && it.key() != *next)
            ++next;
        if (next == order.end())
            return false;
        ++next;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = ChatMessageForChatProgram(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (line.isEmpty())
        return 0;
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        std::abort();
    const PipeJsonReader back(line);
    const PipeJson::Object* message = back.find("$.msgtopeer");
    if (!back.isObject() || back.textOr("$.command") != QLatin1String("RECEIVECHATMSG") || !message ||
        !message->is_object())
        std::abort();
    if (!InOrder(*message, {"time", "text", "SenderPeer", "direction", "forwardMsg", "receiverPeer", "chatRoomInfo"}))
        std::abort();
    const PipeJson::Object* room = back.find("$.msgtopeer.chatRoomInfo");
    if (room && (!room->is_object() || !InOrder(*room, {"ownerAdmin", "startTime", "peers"})))
        std::abort();
    return 0;
}
