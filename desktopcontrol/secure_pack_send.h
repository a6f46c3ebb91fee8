#pragma once
// The guarded sends every packet to a peer goes through, written once for the session component
// and for anything else that sends as it does: the peer looked up afresh for every attempt, given
// up at once when it is gone or its connection closed, otherwise tried every 50 ms until it takes
// the packet or the time-out (read on the program's clock) has passed. Nothing is thrown: every
// failure ends as false.

#include "transport/transfer_session.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class IPeer;

// What the sends need of their owner: the peer of an identifier (null when none) and the owner's
// log (Error marks an error line).
struct TSecureSendLink {
    std::function<std::shared_ptr<IPeer>(const QString& idPeer)> FindPeer;
    std::function<void(const QString& Line, bool Error)> Log;
};

struct TSecurePack {
    QString idPeer;
    TPackType SendType = PkT_TXT;
    QString msg_txt;             // PkT_TXT only
    bool CreateDataChannel = false;  // PkT_FileChunk only: a new ordered channel for the chunk
    QByteArray msg_data;         // every other kind
    int MSTimeOut = kSecureSendTimeoutMs;
};

// The retry interval of both sends.
constexpr int kSecureSendRetryMs = 50;

// One packet (the contract of ITransferSession::SecureSendPackToPeer). A chunk with
// CreateDataChannel opens its channel once, before the first attempt, returns it in datachannel,
// and is retried on that channel while it opens; otherwise datachannel is the chunk's channel.
bool SecureSendPack(const TSecureSendLink& Link, const TSecurePack& Pack, uint64_t& datachannel);

// A clipboard text in pieces of 63000 bytes through the peer's piece send, the last one marked;
// each piece tried afresh from its own offset, with a time-out of its own. True when every piece
// went (an empty text: nothing to send, true); false at the first piece that did not, or at once
// for an unknown peer or one whose connection is gone.
bool SecureSendClipboard(const TSecureSendLink& Link, const QString& idPeer, const QByteArray& Data, int MSTimeOut);
