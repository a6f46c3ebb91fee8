#pragma once
// The messages a peer sends on its data channels, one struct per kind, as the data-channel tag in
// front of each says (data_channel_messages.h): read once, by DecodeDataChannelMessage, into the
// kind its tag and list type name, and handed to the handler registered for that kind
// (data_channel_router.h). The payload of most kinds is read further by their handlers (a text
// command by the peer codec, a list by its reader): here it is only cut off its tag.

#include "transport/data_channel_messages.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace received {

struct Text { QString Data; };                 // '0': a text command or JSON command, UTF-8
struct FileChunk { QByteArray Data; };         // '1'
struct FilesList { QByteArray Data; };         // '2' with list type 'L' (or an unknown type, kept in front)
struct FilesToDelete { QByteArray Data; };     // '2' with list type 'R'
struct FilesDeleted { QByteArray Data; };      // '2' with list type 'D'
struct FilesToSend { QByteArray Data; };       // '2' with list type 'S'
struct FilesListOO {                           // '7': the list type, then the lines
    QChar ListType;
    QByteArray Data;
};
struct DesktopEvent { QByteArray Data; };      // '3': an input event (peer_input_messages.h)
struct Clipboard { QByteArray Data; };         // '4' (after the newer peers' extra byte), or 'C' pieces gathered whole
struct ClipboardFiles { QByteArray Data; };    // '9'
struct Chat { QByteArray Data; };              // '5'
struct PointerIcon { QByteArray Data; };       // '6'
struct PrintChunk { TPrintChunk Chunk; };      // '8'

// 'C': one piece of a clipboard text, which the dispatcher gathers per peer; never routed.
struct ClipboardPiece {
    QString Text;  // the piece without its marker
    bool Last = false;
};

}  // namespace received

using ReceivedPeerData =
    std::variant<received::Text, received::FileChunk, received::FilesList, received::FilesToDelete,
                 received::FilesDeleted, received::FilesToSend, received::FilesListOO, received::DesktopEvent,
                 received::Clipboard, received::ClipboardFiles, received::Chat, received::PointerIcon,
                 received::PrintChunk, received::ClipboardPiece>;

// One received message, its tag first. None for what no kind is: an empty message, an unknown
// tag, a '7' list without its type, a print chunk shorter than its header says, an empty clipboard
// piece. PeerVersion: the sender's full version (newer peers put one byte more in front of a '4'
// clipboard). Pure; any thread.
std::optional<ReceivedPeerData> DecodeDataChannelMessage(const QByteArray& Message, int32_t PeerVersion);
