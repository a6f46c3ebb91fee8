#include "transport/peer_command.h"

#include "transport/peer_command_json.h"
#include "transport/peer_command_layout.h"
#include "transport/peer_command_text.h"

using namespace peer_command_layout;

QChar TransferTypeLetter(TTRansferType type) {
    switch (type) {
    case TTSend: return u'S';
    case TTReceive: return u'R';
    default: return u'U';
    }
}

TTRansferType TransferTypeOfLetter(QChar letter) {
    if (letter == u'S')
        return TTSend;
    if (letter == u'R')
        return TTReceive;
    return TTUnknow;
}

QChar CallerTypeLetter(TransferCaller caller) {
    switch (caller) {
    case TransferCaller::Receiver: return u'C';
    case TransferCaller::Sender: return u'H';
    default: return {};
    }
}

TransferCaller CallerTypeOfLetter(QChar letter) {
    if (letter == u'C')
        return TransferCaller::Receiver;
    if (letter == u'H')
        return TransferCaller::Sender;
    return TransferCaller::Unknown;
}

QString PeerCommandVerb(PeerCommandType type) { return QLatin1String(LayoutOf(type).verb); }

std::optional<bool> PeerCommandVerbRaisesContact(const QString& verb) {
    const CommandLayout* layout = LayoutOfVerb(verb);
    return layout ? std::optional(layout->standing.contact) : std::nullopt;
}

QString PeerCommandForPeer(const PeerCommand& command, bool peerTakesJson) {
    return LayoutOf(command.Command).sentAsJson(peerTakesJson) ? PeerCommandToJson(command)
                                                                : PeerCommandToText(command);
}

PeerCommandReadResult ReadPeerCommand(const QString& received) {
    if (const auto object = JSON_ParseText(received))
        return PeerCommandFromJson(*object);
    return PeerCommandFromText(received);
}
