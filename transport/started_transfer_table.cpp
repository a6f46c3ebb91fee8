#include "transport/started_transfer_table.h"

std::optional<TransferState> NextTransferState(TransferState state, TransferEvent event) {
    switch (event) {
    case TransferEvent::TakenUp: return TransferState::Running;
    // Never taken up, or its record left without giving its place back: either way nothing will
    // give it back now.
    case TransferEvent::Expired: return std::nullopt;
    }
    return state;
}

bool StartedTransferTable::Start(const IFileInfoPtr& entry, IClock::TimePoint now) {
    if (FTransfers.contains(entry->GetID()))
        return false;
    const Transfer transfer{entry, DirectionOf(entry->GetTransferType()), TransferState::Started, now};
    FTransfers.insert(entry->GetID(), transfer);
    Share& share = (transfer.direction == TransferDirection::Incoming ? FIncoming : FOutgoing)[entry->GetHost()];
    ++share.files;
    share.bytes += entry->GetSize();
    return true;
}

void StartedTransferTable::TakeUp(const QString& idFile) {
    const auto transfer = FTransfers.find(idFile);
    if (transfer != FTransfers.end())
        transfer->state = NextTransferState(transfer->state, TransferEvent::TakenUp).value_or(transfer->state);
}

bool StartedTransferTable::End(const QString& idFile) {
    const auto transfer = FTransfers.constFind(idFile);
    if (transfer == FTransfers.constEnd())
        return false;
    GiveBack(*transfer);
    FTransfers.erase(transfer);
    return true;
}

void StartedTransferTable::GiveBack(const Transfer& transfer) {
    QHash<QString, Share>& shares = transfer.direction == TransferDirection::Incoming ? FIncoming : FOutgoing;
    const QString peer = transfer.entry->GetHost();
    Share& share = shares[peer];
    share.bytes -= transfer.entry->GetSize();
    if (--share.files <= 0)
        shares.remove(peer);
}

QList<IFileInfoPtr> StartedTransferTable::GiveUpUnheld(IClock::TimePoint now, std::chrono::steady_clock::duration limit,
                                                const std::function<bool(const QString& idFile)>& held) {
    QList<IFileInfoPtr> givenUp;
    for (auto transfer = FTransfers.begin(); transfer != FTransfers.end();) {
        std::optional<TransferState> next = transfer->state;
        if (held(transfer.key()))
            next = NextTransferState(transfer->state, TransferEvent::TakenUp);
        else if (now - transfer->started > limit)
            next = NextTransferState(transfer->state, TransferEvent::Expired);
        if (next) {
            transfer->state = *next;
            ++transfer;
            continue;
        }
        givenUp.append(transfer->entry);
        GiveBack(*transfer);
        transfer = FTransfers.erase(transfer);
    }
    return givenUp;
}

void StartedTransferTable::Clear() {
    FTransfers.clear();
    FOutgoing.clear();
    FIncoming.clear();
}

std::optional<TransferState> StartedTransferTable::StateOf(const QString& idFile) const {
    const auto transfer = FTransfers.constFind(idFile);
    if (transfer == FTransfers.constEnd())
        return std::nullopt;
    return transfer->state;
}

StartedTransferTable::Share StartedTransferTable::ShareOf(const QString& idPeer, TransferDirection direction) const {
    return (direction == TransferDirection::Incoming ? FIncoming : FOutgoing).value(idPeer);
}

int32_t StartedTransferTable::FilesToward(const QString& idPeer) const {
    return FOutgoing.value(idPeer).files + FIncoming.value(idPeer).files;
}
