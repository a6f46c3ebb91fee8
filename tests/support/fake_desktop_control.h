#pragma once
// A session component that records what the transport sends, for tests of the transport before
// the real session component exists. Which peers take JSON and whether sends succeed is the
// test's choice.

#include "transport/transfer_session.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <mutex>

class FakeDesktopControl final : public ITransferSession {
public:
    struct SentPacket {
        QString idPeer;
        TPackType kind;
        QString text;
        QByteArray data;
        int timeoutMs;
    };

    QSet<QString> peersTakingJson;
    bool sendSucceeds = true;
    QString ownId = QStringLiteral("100");
    QHash<QString, std::shared_ptr<IPeer>> peers;  // what GetPeer finds

    QString GetID() override { return ownId; }
    std::shared_ptr<IPeer> GetPeer(const QString& idPeer) override {
        std::lock_guard lock(FLock);
        return peers.value(idPeer);
    }
    int64_t GetDCBufferedAmount(uint64_t) override { return 0; }
    int64_t WaitDCBufferedBelow(uint64_t, int64_t, std::chrono::milliseconds) override { return 0; }
    bool GetDcMaxSendQueueSize(uint64_t, int64_t&) override { return false; }

    bool PeerAcceptJSON(const QString& idPeer) override {
        std::lock_guard lock(FLock);
        return peersTakingJson.contains(idPeer);
    }

    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt, uint64_t&,
                              bool, const QByteArray& msg_data, int MSTimeOut) override {
        std::lock_guard lock(FLock);
        FSent.append({idPeer, SendType, msg_txt, msg_data, MSTimeOut});
        return sendSucceeds;
    }

    // A list of its own, its elements copied under the lock: a shared copy of the list would be
    // detached later by the reader while a sender grows the original.
    QList<SentPacket> Sent() const {
        std::lock_guard lock(FLock);
        return QList<SentPacket>(FSent.cbegin(), FSent.cend());
    }

private:
    mutable std::mutex FLock;
    QList<SentPacket> FSent;
};
