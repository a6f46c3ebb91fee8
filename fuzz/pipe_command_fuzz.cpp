// One line of a companion program through the pipe JSON reader, the builder of the clipboard
// documents and the rebuilding of a chat message for a peer: whatever the line holds, what is
// passed on is a single-line JSON object that reads back (the clipboard documents with the entry
// count the input had, the chat message with the receiver it names).

#include "companions/clip_change_documents.h"
#include "companions/client_registry.h"
#include "companions/pipe_server_chat_message.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckOneLine(const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        std::abort();
}

void CheckChatMessage(const PipeJsonReader& json) {
    const std::optional<ChatMessageForPeer> chat = BuildChatMessageForPeer(json);
    if (!chat || chat->message.isEmpty())
        return;
    CheckOneLine(chat->message);
    const PipeJsonReader back(chat->message);
    if (!back.isObject() || back.has("$.chatRoomInfo.type"))
        std::abort();
    if (json.has("$.msgtopeer.receiverPeer") != back.has("$.receiverPeer"))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const PipeJsonReader json(line);
    if (!json.isObject())
        return 0;
    ClientTypeFromWhoIAm(json.textOr("$.clienttype"));
    const ClipChangeDocuments documents = BuildClipChangeDocuments(json);
    for (const QString& text : {documents.current, documents.older}) {
        if (text.isEmpty())
            continue;
        CheckOneLine(text);
        const PipeJsonReader back(text);
        if (!back.isObject() || back.textOr("$.numfiles") != QString::number(documents.inputCount))
            std::abort();
    }
    CheckChatMessage(json);
    return 0;
}
