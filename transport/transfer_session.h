#pragma once
// What the transport needs of the session component: the component implements this interface
// (its full interface, IDesktopControl, derives from it one folder up) and hands itself to the
// file-transfer engine, which reaches peers only through it.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

class IPeer;

// The kind of a packet sent to a peer; each kind goes out through its own send operation of the
// peer (text commands on the command channel, chunks on a channel of their own, ...).
enum TPackType : uint8_t {
    PkT_TXT, PkT_CLipTXT, PkT_ClipFile, PkT_FileChunk, PkT_Icon, PkT_DesktopEvent, PkT_ChatMSG,
    PkT_FileToPrintChunk, PkT_FileList, PkT_FileListOO,
};

// The time-out every sender of the file transfer passes to SecureSendPackToPeer.
constexpr int kSecureSendTimeoutMs = 3000;

class ITransferSession {
public:
    virtual ~ITransferSession() = default;

    // The session component's own identifier. Any thread.
    virtual QString GetID() = 0;
    // The real-time client's peer with that identifier; null when there is none. Any thread.
    virtual std::shared_ptr<IPeer> GetPeer(const QString& idPeer) = 0;
    // Relayed to the real-time client for the push sender: bytes waiting in a data channel's
    // send queue (-2 on failure), and the channel's maximum send-queue size (false when its
    // statistics cannot be read). Any thread.
    virtual int64_t GetDCBufferedAmount(uint64_t datachannel) = 0;
    virtual bool GetDcMaxSendQueueSize(uint64_t datachannel, int64_t& MaxSendQueueSize) = 0;
    // Relayed the same way: blocks until fewer than `limit` bytes wait in the channel's send
    // queue, the channel is no longer open, or maxWait has passed, and returns the amount then
    // (-2 on failure). The channel's drain ends the wait, so the push refills the queue as soon
    // as there is room. Any thread but the main thread and the real-time library's.
    virtual int64_t WaitDCBufferedBelow(uint64_t datachannel, int64_t limit, std::chrono::milliseconds maxWait) = 0;

    // True when the peer with that identifier takes the JSON form of the peer commands (device
    // "PC" and full version above 40704005); false for an unknown peer. Any thread.
    virtual bool PeerAcceptJSON(const QString& idPeer) = 0;

    // Sends one packet of kind SendType to the peer: msg_txt for PkT_TXT, msg_data for the byte
    // kinds, on `datachannel` for PkT_FileChunk (a new ordered channel is opened first, and its
    // handle returned there, when CreateDataChannel is set). Tries at once, then every 50 ms
    // until the send succeeds or MSTimeOut milliseconds have passed. False at once for an unknown
    // peer or one whose connection is closed, disconnected or failed. Never throws; any thread
    // but the main thread.
    virtual bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                                      uint64_t& datachannel, bool CreateDataChannel, const QByteArray& msg_data,
                                      int MSTimeOut) = 0;
};
