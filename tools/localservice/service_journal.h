#pragma once
// Everything the service received and sent, in order, for tests to read and wait on: signalling
// frames both ways, HTTP requests (but the test hooks' own), and what was dropped and why.
// Bounded in entries and bytes (the oldest entries go first), so a client cannot make the
// service hold more than that. A deployed server, whose journal nobody reads, keeps none: each
// entry is copies of a frame or request and its headers, made on the thread that answers.
// Any thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

enum class JournalKind {
    FrameIn,   // a text frame from a client
    FrameOut,  // a text frame the service sent
    Request,   // an HTTP request (verb, path, query, headers, body)
    Dropped,   // a frame or request refused; `note` says why
};

struct JournalEntry {
    uint64_t sequence = 0;
    JournalKind kind = JournalKind::FrameIn;
    // The computer's identifier once its connection logged in, else "#" + the connection number.
    QString peer{};
    QString text{};  // frame text, or request body as UTF-8
    QString note{};
    QString verb{};
    QString path{};
    QString query{};
    QList<QPair<QByteArray, QByteArray>> headers{};
    // When it was added, on the machine's monotonic clock (the one every process here shares), so
    // that a measurement outside the service can place it among its own moments.
    std::chrono::steady_clock::time_point at{};
};

class ServiceJournal {
public:
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxBytes = 64u << 20;

    explicit ServiceJournal(bool recording = true) : FRecording(recording) {}

    // Whether entries are kept; callers on a busy path skip making the entry when not.
    bool recording() const { return FRecording; }
    // Returns the entry's sequence number (counting from 1); 0 when not recording.
    uint64_t add(JournalEntry entry);
    void clear();
    std::vector<JournalEntry> entriesFrom(uint64_t firstSequence = 0) const;
    uint64_t lastSequence() const;
    // The first entry after `afterSequence` that `match` accepts, waiting at most `timeout` of
    // real time for it to arrive.
    std::optional<JournalEntry> waitFor(const std::function<bool(const JournalEntry&)>& match,
                                        std::chrono::milliseconds timeout, uint64_t afterSequence = 0) const;

private:
    static size_t sizeOf(const JournalEntry& entry);

    const bool FRecording;
    mutable std::mutex FLock;  // guards everything below
    mutable std::condition_variable FAdded;
    std::deque<JournalEntry> FEntries;
    size_t FBytes = 0;
    uint64_t FLastSequence = 0;
};

QString JournalKindName(JournalKind kind);
