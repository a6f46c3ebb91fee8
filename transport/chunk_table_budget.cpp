#include "transport/chunk_table_budget.h"

#include <algorithm>

int64_t ChunkTableBudget::bytesFor(int64_t chunks) {
    return kRecordBytes + (std::max<int64_t>(chunks, 0) + 63) / 64 * 8;
}

bool ChunkTableBudget::changeLocked(const QString& peer, int64_t delta) {
    const int64_t now = FDrawn.value(peer, 0);
    if (delta > 0 && (delta > FBytesPerPeer || now > FBytesPerPeer - delta))
        return false;
    const int64_t after = std::max<int64_t>(now + delta, 0);
    if (after == 0)
        FDrawn.remove(peer);
    else
        FDrawn.insert(peer, after);
    return true;
}

std::shared_ptr<ChunkTableBudget::Draw> ChunkTableBudget::take(const QString& peer, int64_t bytes) {
    bytes = std::max<int64_t>(bytes, 0);
    std::lock_guard lock(FLock);
    if (!changeLocked(peer, bytes))
        return nullptr;
    return std::shared_ptr<Draw>(new Draw(shared_from_this(), peer, bytes));
}

int64_t ChunkTableBudget::drawn(const QString& peer) const {
    std::lock_guard lock(FLock);
    return FDrawn.value(peer, 0);
}

ChunkTableBudget::Draw::~Draw() {
    std::lock_guard lock(FBudget->FLock);
    FBudget->changeLocked(FPeer, -FBytes);
}

int64_t ChunkTableBudget::Draw::bytes() const {
    std::lock_guard lock(FBudget->FLock);
    return FBytes;
}

bool ChunkTableBudget::Draw::resize(int64_t bytes) {
    bytes = std::max<int64_t>(bytes, 0);
    std::lock_guard lock(FBudget->FLock);
    if (!FBudget->changeLocked(FPeer, bytes - FBytes))
        return false;
    FBytes = bytes;
    return true;
}
