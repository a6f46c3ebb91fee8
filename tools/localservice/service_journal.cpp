#include "tools/localservice/service_journal.h"

size_t ServiceJournal::sizeOf(const JournalEntry& entry) {
    size_t size = sizeof(JournalEntry) + 2 * (entry.peer.size() + entry.text.size() + entry.note.size() +
                                              entry.verb.size() + entry.path.size() + entry.query.size());
    for (const auto& [name, value] : entry.headers)
        size += name.size() + value.size();
    return size;
}

uint64_t ServiceJournal::add(JournalEntry entry) {
    if (!FRecording)
        return 0;
    uint64_t sequence = 0;
    {
        std::lock_guard lock(FLock);
        sequence = entry.sequence = ++FLastSequence;
        entry.at = std::chrono::steady_clock::now();
        FBytes += sizeOf(entry);
        FEntries.push_back(std::move(entry));
        while (FEntries.size() > 1 && (FEntries.size() > kMaxEntries || FBytes > kMaxBytes)) {
            FBytes -= sizeOf(FEntries.front());
            FEntries.pop_front();
        }
    }
    FAdded.notify_all();
    return sequence;
}

void ServiceJournal::clear() {
    std::lock_guard lock(FLock);
    FEntries.clear();
    FBytes = 0;
}

std::vector<JournalEntry> ServiceJournal::entriesFrom(uint64_t firstSequence) const {
    std::lock_guard lock(FLock);
    std::vector<JournalEntry> result;
    for (const JournalEntry& entry : FEntries)
        if (entry.sequence >= firstSequence)
            result.push_back(entry);
    return result;
}

uint64_t ServiceJournal::lastSequence() const {
    std::lock_guard lock(FLock);
    return FLastSequence;
}

std::optional<JournalEntry> ServiceJournal::waitFor(const std::function<bool(const JournalEntry&)>& match,
                                                    std::chrono::milliseconds timeout, uint64_t afterSequence) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(FLock);
    uint64_t checked = afterSequence;
    do {
        for (const JournalEntry& entry : FEntries) {
            if (entry.sequence <= checked)
                continue;
            checked = entry.sequence;
            if (match(entry))
                return entry;
        }
    } while (FAdded.wait_until(lock, deadline) != std::cv_status::timeout || checked < FLastSequence);
    return std::nullopt;
}

QString JournalKindName(JournalKind kind) {
    switch (kind) {
    case JournalKind::FrameIn: return QStringLiteral("in");
    case JournalKind::FrameOut: return QStringLiteral("out");
    case JournalKind::Request: return QStringLiteral("request");
    case JournalKind::Dropped: return QStringLiteral("dropped");
    }
    return {};
}
