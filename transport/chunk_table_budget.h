#pragma once
// What the received-chunk tables of one peer's files may take in memory together. The peer
// chooses the chunk count of every file it sends (2^26 chunks of one byte make an 8 MiB table),
// so a table draws from its peer's account the most it can grow to before a chunk is taken, and a
// transfer that would overdraw the account is refused. A draw goes back when the record that
// holds it ends. Internally synchronised: any thread.

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

class ChunkTableBudget : public std::enable_shared_from_this<ChunkTableBudget> {
public:
    // Per peer: two tables of the largest count, or about 2^27 chunks of 60000 bytes (over 7 TiB)
    // received at once; with the fixed part of a record, thousands of small files.
    static constexpr int64_t kBytesPerPeer = int64_t(16) << 20;
    // What a record is charged beside its table's bits.
    static constexpr int64_t kRecordBytes = 1024;

    // The bytes a record with a table of `chunks` chunks is charged: the record's part and the
    // table's bits in whole 64-bit words (as the table allocates them).
    static int64_t bytesFor(int64_t chunks);

    // Bytes taken from one peer's account, given back when it goes.
    class Draw {
    public:
        ~Draw();
        Draw(const Draw&) = delete;
        Draw& operator=(const Draw&) = delete;
        int64_t bytes() const;
        // Makes the draw `bytes` large; false (the draw unchanged) when the account cannot give
        // the difference.
        bool resize(int64_t bytes);

    private:
        friend class ChunkTableBudget;
        Draw(std::shared_ptr<ChunkTableBudget> budget, QString peer, int64_t bytes)
            : FBudget(std::move(budget)), FPeer(std::move(peer)), FBytes(bytes) {}
        const std::shared_ptr<ChunkTableBudget> FBudget;
        const QString FPeer;
        int64_t FBytes;  // guarded by FBudget->FLock
    };

    // Make the budget with std::make_shared: a draw keeps it alive.
    explicit ChunkTableBudget(int64_t bytesPerPeer = kBytesPerPeer) : FBytesPerPeer(bytesPerPeer) {}

    // Takes `bytes` from the peer's account; null when the account cannot give them.
    std::shared_ptr<Draw> take(const QString& peer, int64_t bytes);
    // What the peer's draws hold now.
    int64_t drawn(const QString& peer) const;
    int64_t bytesPerPeer() const { return FBytesPerPeer; }

private:
    bool changeLocked(const QString& peer, int64_t delta);

    const int64_t FBytesPerPeer;
    mutable std::mutex FLock;       // guards FDrawn and every draw's FBytes
    QHash<QString, int64_t> FDrawn;  // by peer; a peer with nothing drawn has no entry
};
