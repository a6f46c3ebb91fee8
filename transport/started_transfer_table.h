#pragma once
// The transfers the scheduler started, one small state machine each, and the places they hold per
// peer and direction. An outgoing transfer (a push this side announced with "ReceiveFile") is
// taken up once the peer asks for the file and a record of this side serves it; an incoming one
// (a pull this side asked for with "SendMeFile") once its record is listed here. A transfer that
// ends gives its place back and leaves the table; one that no record holds long after its start
// (the peer never took it up, or its record left without giving the place back) is given up.
//
// Confined to the scheduler's executor (file_transfer_scheduler.h): no lock, every call from one
// of its jobs.

#include "platform/clock.h"
#include "transport/file_info.h"

#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

enum class TransferDirection : uint8_t { Outgoing, Incoming };

enum class TransferState : uint8_t {
    Started,  // announced (outgoing) or requested (incoming); no record of this side holds it yet
    Running,  // a record of this side holds it: its chunks move, its record's watches look after it
};

enum class TransferEvent : uint8_t {
    TakenUp,  // a record of this side holds it
    Expired,  // its start is older than the limit and no record holds it
};

// The transition of one transfer; nullopt: the transfer ends (given up) and leaves the table.
std::optional<TransferState> NextTransferState(TransferState state, TransferEvent event);

class StartedTransferTable {
public:
    struct Transfer {
        IFileInfoPtr entry;  // the pending entry it was started from
        TransferDirection direction = TransferDirection::Outgoing;
        TransferState state = TransferState::Started;
        IClock::TimePoint started;
    };
    // Files and bytes held toward one peer in one direction.
    struct Share {
        int32_t files = 0;
        int64_t bytes = 0;
    };

    // The entry takes a place; false when its file holds one already (the same file again holds
    // one place, which its one end gives back).
    bool Start(const IFileInfoPtr& entry, IClock::TimePoint now);
    // A record of this side holds the transfer.
    void TakeUp(const QString& idFile);
    // The transfer ended: it leaves the table and gives its place back; false when it held none.
    bool End(const QString& idFile);
    // Moves every transfer on by whether a record holds it (`held`): held ones run; those no record
    // holds and started longer than `limit` ago are given up, leave the table and are returned for
    // their end events.
    QList<IFileInfoPtr> GiveUpUnheld(IClock::TimePoint now, std::chrono::steady_clock::duration limit,
                                     const std::function<bool(const QString& idFile)>& held);
    // Everything forgotten.
    void Clear();

    std::optional<TransferState> StateOf(const QString& idFile) const;
    Share ShareOf(const QString& idPeer, TransferDirection direction) const;
    // Files held toward that peer, both directions.
    int32_t FilesToward(const QString& idPeer) const;

    static TransferDirection DirectionOf(TTRansferType type) {
        return type == TTReceive ? TransferDirection::Incoming : TransferDirection::Outgoing;
    }

private:
    void GiveBack(const Transfer& transfer);

    QHash<QString, Transfer> FTransfers;  // by file identifier
    QHash<QString, Share> FOutgoing;      // by peer
    QHash<QString, Share> FIncoming;      // by peer
};
