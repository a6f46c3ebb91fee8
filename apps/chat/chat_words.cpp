#include "apps/chat/chat_words.h"

#include "apps/companion/companion_words.h"

#include <array>

namespace ChatWords {

namespace {

using CompanionWords::BoundedText;

std::optional<QString> Peer(const PipeJsonReader& line, std::string_view path) {
    std::optional<QString> peer = BoundedText(line, path, kMaxNameUnits);
    if (!peer || peer->isEmpty())
        return std::nullopt;
    return peer;
}

std::optional<Message> ReadOpen(const PipeJsonReader& line) {
    const std::optional<QString> peer = Peer(line, "$.peer");
    const QString kind = line.textOr("$.Ctype");
    if (!peer || (kind != QLatin1String("H") && kind != QLatin1String("C")))
        return std::nullopt;
    return OpenRoom{*peer, kind == QLatin1String("H") ? RoomKind::Host : RoomKind::Controller};
}

std::optional<Message> ReadClose(const PipeJsonReader& line) {
    const std::optional<QString> peer = Peer(line, "$.peer");
    if (!peer)
        return std::nullopt;
    return CloseRoom{*peer};
}

std::optional<Message> ReadView(const PipeJsonReader& line) {
    const std::optional<QString> peer = Peer(line, "$.idclient");
    if (!peer)
        return std::nullopt;
    return ViewRoom{*peer};
}

std::optional<Message> ReadLanguage(const PipeJsonReader& line) {
    const std::optional<QString> language = BoundedText(line, "$.language", kMaxNameUnits);
    if (!language)
        return std::nullopt;
    return ChangeLanguage{*language};
}

std::optional<Message> ReadReceived(const PipeJsonReader& line) {
    const PipeJson::Object* body = line.find("$.msgtopeer");
    if (!body || !body->is_object())
        return std::nullopt;
    ChatMessage message;
    const std::optional<QString> text = BoundedText(line, "$.msgtopeer.text", kMaxTextUnits);
    const std::optional<QString> sender = Peer(line, "$.msgtopeer.SenderPeer");
    if (!text || !sender)
        return std::nullopt;
    message.text = *text;
    message.sender = *sender;
    const auto name = [&line](std::string_view path) { return BoundedText(line, path, kMaxNameUnits).value_or(QString()); };
    message.time = name("$.msgtopeer.time");
    message.direction = name("$.msgtopeer.direction");
    message.forward = name("$.msgtopeer.forwardMsg");
    message.receiver = name("$.msgtopeer.receiverPeer");
    message.ownerAdmin = name("$.msgtopeer.chatRoomInfo.ownerAdmin");
    message.startTime = name("$.msgtopeer.chatRoomInfo.startTime");
    if (const PipeJson::Object* peers = line.find("$.msgtopeer.chatRoomInfo.peers"); peers && peers->is_array()) {
        if (peers->size() > std::size_t(kMaxRoomPeers))
            return std::nullopt;
        for (const PipeJson::Object& peer : *peers) {
            const QString text = PipeJsonReader::valueText(peer);
            if (text.size() > kMaxNameUnits)
                return std::nullopt;
            message.peers << text;
        }
    }
    return Received{message};
}

constexpr std::array<CompanionWords::Row<Message>, 5> kWords{{
    {"OPENCHATROOM", ReadOpen},
    {"CLOSECHATROOM", ReadClose},
    {"VIEWCHATROOM", ReadView},
    {"CHANGELANG", ReadLanguage},
    {"RECEIVECHATMSG", ReadReceived},
}};

}  // namespace

std::optional<Message> Read(const QString& line) { return CompanionWords::ReadByVerb<Message>(line, kWords); }

QString WhoIAm() { return CompanionWords::WhoIAm(QStringLiteral("CLICHAT")); }

QString Send(const ChatMessage& message, RoomKind kind) {
    PipeJson::Object body = PipeJson::Object::object();
    PipeJson::setText(body, "time", message.time);
    PipeJson::setText(body, "text", message.text);
    PipeJson::setText(body, "SenderPeer", message.sender);
    PipeJson::setText(body, "direction", message.direction);
    PipeJson::setText(body, "receiverPeer", message.receiver);
    PipeJson::setText(body, "forwardMsg", message.forward);
    PipeJson::Object room = PipeJson::Object::object();
    // The main program routes by the room's kind: through the desktop viewer to a host, or
    // straight to a controller; it does not pass the kind on.
    PipeJson::setText(room, "type", kind == RoomKind::Host ? QStringLiteral("H") : QStringLiteral("C"));
    PipeJson::setText(room, "ownerAdmin", message.ownerAdmin);
    PipeJson::setText(room, "startTime", message.startTime);
    PipeJson::Object peers = PipeJson::Object::array();
    for (const QString& peer : message.peers)
        peers.push_back(peer.toStdString());
    room["peers"] = std::move(peers);
    body["chatRoomInfo"] = std::move(room);
    PipeJson::Object line = PipeJson::command(QStringLiteral("SENDCHATMSG"));
    line["msgtopeer"] = std::move(body);
    return PipeJson::write(line);
}

}  // namespace ChatWords
