#include "foundation/address_book_record_lists.h"
#include "foundation/owned_record_list.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {
struct CountedRecord {
    explicit CountedRecord(int& alive) : Alive(alive) { ++Alive; }
    ~CountedRecord() { --Alive; }
    int& Alive;
};
}  // namespace

TEST(OwnedRecordList, AddGivesTheIndexAndDestructionFreesEveryRecord) {
    int alive = 0;
    {
        OwnedRecordList<CountedRecord> list;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list.Add(std::make_unique<CountedRecord>(alive)), i);
        EXPECT_EQ(alive, 3);
        EXPECT_NE(list.Get(2), nullptr);
        EXPECT_EQ(list.Get(3), nullptr);
        EXPECT_EQ(list.Get(-1), nullptr);
    }
    EXPECT_EQ(alive, 0);
}

TEST(OwnedRecordList, TheThreeListsOfTheWebApiCarryTheirRecords) {
    TMarketingMessagesList messages;
    messages.Add(std::make_unique<TMarketingMessages>(TMarketingMessages{.id = "m", .enabled = true, .priority = 2}));
    TClientsSameLanList clients;
    clients.Add(std::make_unique<TClientsSameLan>(TClientsSameLan{.id_remote = "1", .mac_address = "aa", .ipaddress_lan = "10.0.0.2"}));
    TGroupLiteList groups;
    groups.Add(std::make_unique<TGroupLite>(TGroupLite{.id_group = "g"}));
    groups.Add(std::make_unique<TGroupLite>(TGroupLite{.id_group = "h"}));
    EXPECT_EQ(messages.Get(0)->priority, 2);
    EXPECT_EQ(clients.Get(0)->ipaddress_lan, "10.0.0.2");
    EXPECT_EQ(groups.Get(1)->id_group, "h");
    EXPECT_EQ(groups.Count(), 2);
}
