#pragma once
// The chat program's pipe words: what the main program sends it, read once into one type per
// message, and the lines it sends back. The only place these words are written or read. The pipe
// is outside input: sizes and choices are checked here, where the line enters.

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace ChatWords {

// The other side of a room: a host this program controls ("H") or a controller of this host ("C").
enum class RoomKind { Host, Controller };

struct OpenRoom {  // OPENCHATROOM
    QString peer{};
    RoomKind kind = RoomKind::Controller;
};
struct CloseRoom {  // CLOSECHATROOM
    QString peer{};
};
struct ViewRoom {  // VIEWCHATROOM
    QString peer{};
};
struct ChangeLanguage {  // CHANGELANG
    QString language{};
};
// One chat message as both sides write it ("msgtopeer").
struct ChatMessage {
    QString time{};
    QString text{};
    QString sender{};     // "SenderPeer"
    QString direction{};
    QString forward{};    // "forwardMsg"
    QString receiver{};   // "receiverPeer"
    QString ownerAdmin{};
    QString startTime{};
    QStringList peers{};
};
struct Received {  // RECEIVECHATMSG
    ChatMessage message;
};

using Message = std::variant<OpenRoom, CloseRoom, ViewRoom, ChangeLanguage, Received>;

inline constexpr qsizetype kMaxTextUnits = 65536;
inline constexpr qsizetype kMaxNameUnits = 256;
inline constexpr int kMaxRoomPeers = 64;

// The message a line holds; nothing for a line that is not one of ours or breaks a limit.
std::optional<Message> Read(const QString& line);

QString WhoIAm();
// SENDCHATMSG: a message of this side for the room's other side.
QString Send(const ChatMessage& message, RoomKind kind);

}  // namespace ChatWords
