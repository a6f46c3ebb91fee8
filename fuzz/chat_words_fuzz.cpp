// One line from the main program as the chat reads it: whatever the bytes, a message that is read
// stays within its limits, and a received message answered in its room makes one SENDCHATMSG line
// that reads back with the room's peer as its receiver.

#include "apps/chat/chat_rooms.h"
#include "apps/chat/chat_words.h"
#include "foundation/pipe_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ChatWords::Message> message = ChatWords::Read(line);
    if (!message)
        return 0;
    const auto* received = std::get_if<ChatWords::Received>(&*message);
    if (!received)
        return 0;
    const ChatWords::ChatMessage& chat = received->message;
    if (chat.text.size() > ChatWords::kMaxTextUnits || chat.sender.isEmpty() || chat.sender.size() > ChatWords::kMaxNameUnits ||
        chat.peers.size() > ChatWords::kMaxRoomPeers)
        std::abort();
    ChatRooms rooms(QStringLiteral("123456789"));
    if (!rooms.received(chat, false))
        return 0;
    const std::optional<QString> answer = rooms.compose(chat.sender, QStringLiteral("answer"), QStringLiteral("t"));
    if (!answer || answer->contains(QLatin1Char('\n')) || answer->contains(QLatin1Char('\r')))
        std::abort();
    const PipeJsonReader back(*answer);
    if (!back.isObject() || back.textOr("$.command") != QLatin1String("SENDCHATMSG"))
        std::abort();
    if (chat.sender.isValidUtf16() && back.textOr("$.msgtopeer.receiverPeer") != chat.sender)
        std::abort();
    return 0;
}
