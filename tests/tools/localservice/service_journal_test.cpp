#include "tools/localservice/service_journal.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ServiceJournal, KeepsTheNewestWithinItsBounds) {
    ServiceJournal journal;
    for (size_t i = 0; i < ServiceJournal::kMaxEntries + 10; ++i)
        journal.add({.text = QString::number(i)});
    const auto entries = journal.entriesFrom();
    ASSERT_EQ(entries.size(), ServiceJournal::kMaxEntries);
    EXPECT_EQ(entries.front().text, QStringLiteral("10"));
    EXPECT_EQ(journal.lastSequence(), ServiceJournal::kMaxEntries + 10);

    const QString mebibyte(1 << 20, u'x');  // two bytes per character held
    for (int i = 0; i < 64; ++i)
        journal.add({.text = mebibyte});
    EXPECT_LE(journal.entriesFrom().size(), ServiceJournal::kMaxBytes / (2u << 20));
}

// A measurement in another process places the entries among its own moments by this clock.
TEST(ServiceJournal, StampsEachEntryWhenAddedOnTheMonotonicClock) {
    ServiceJournal journal;
    const auto before = std::chrono::steady_clock::now();
    journal.add({.text = QStringLiteral("first"), .at = before - 1h});  // a caller's time is not kept
    journal.add({.text = QStringLiteral("second")});
    const auto after = std::chrono::steady_clock::now();
    const auto entries = journal.entriesFrom();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_GE(entries[0].at, before);
    EXPECT_LE(entries[0].at, entries[1].at);
    EXPECT_LE(entries[1].at, after);
}

TEST(ServiceJournal, WaitsForAnEntryFromAnotherThread) {
    ServiceJournal journal;
    journal.add({.text = QStringLiteral("old")});
    const uint64_t after = journal.lastSequence();
    std::jthread writer([&] {
        std::this_thread::sleep_for(50ms);
        journal.add({.text = QStringLiteral("other")});
        journal.add({.text = QStringLiteral("wanted")});
    });
    const auto found = journal.waitFor([](const JournalEntry& entry) { return entry.text.startsWith("wa"); }, 3s, after);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sequence, after + 2);
    EXPECT_FALSE(journal.waitFor([](const JournalEntry& entry) { return entry.text == "old"; }, 10ms, after));
    EXPECT_TRUE(journal.waitFor([](const JournalEntry& entry) { return entry.text == "old"; }, 10ms));
}

}  // namespace
