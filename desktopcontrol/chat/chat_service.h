#pragma once
// The chat of a session, both ways. A text from a peer is raised as OnReceiveChatMessage on the
// peer's dispatch thread. Texts to a peer go out on the service's own executor, one after the
// other in the order they were given: a send may wait up to its time-out for a busy channel, and
// neither the caller (the main thread, the pipe of the chat program) nor a later text should.

#include "desktopcontrol/session/session_parts.h"
#include "platform/sequenced_executor.h"

#include <QByteArray>
#include <QString>
#include <memory>

class IPeer;

class ChatService {
public:
    explicit ChatService(SessionParts Parts);
    // Close(), then whatever the executor still runs is waited for.
    ~ChatService();
    ChatService(const ChatService&) = delete;
    ChatService& operator=(const ChatService&) = delete;

    // The text's UTF-8 bytes as a chat packet (3000 ms); returns at once and the result is not
    // told. Nothing without a bound client, for an empty id or an empty text. Any thread.
    void Send(const QString& idPeer, const QString& Text);
    // A peer's chat packet: its UTF-8 text raised with the peer's id. The peer's dispatch thread.
    void Received(const std::shared_ptr<IPeer>& Sender, const QByteArray& Data);
    // Texts still waiting are dropped, a send under way finishes; nothing is sent afterwards. The
    // session's end, before its binding goes. Any thread but the executor's.
    void Close();

private:
    SessionParts FParts;
    SequencedExecutor FSends{QStringLiteral("ChatService")};
};
