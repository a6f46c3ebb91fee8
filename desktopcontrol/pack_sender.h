#pragma once
// One attempt to send a packet to a peer: each packet kind goes out through the peer operation
// of that kind, which puts the kind's tag in front and picks the data channel.

#include "transport/transfer_session.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class IPeer;

// The longest clipboard text sent as one packet; a longer one is cut there.
constexpr qsizetype kClipboardPacketLimit = 63000;

// Text is the payload of PkT_TXT, Data that of every other kind; Channel is the data channel of
// a PkT_FileChunk. False when the peer's send failed or the kind is unknown.
bool SendPackOnce(IPeer& Peer, TPackType SendType, const QString& Text, uint64_t Channel, const QByteArray& Data);
