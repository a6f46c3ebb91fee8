// The look-ups of the window's address-book lists: whole identifiers, case-sensitive, first match.

#include "ui/address_book_lists.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressBookLists, FindComparesWholeIdentifiersCaseSensitivelyAndTheFirstMatchWins) {
    TRemoteComputerList2_0 computers;
    for (const auto& [id, name] : {std::pair{"a1", "first"}, {"B2", "second"}, {"a1", "doubled"}, {"a10", "longer"}}) {
        TComputer2_0 computer;
        computer.id_computer = QString::fromLatin1(id);
        computer.name = QString::fromLatin1(name);
        computers.push_back(computer);
    }
    const struct {
        const char* id;
        const char* found;  // nullptr: none
    } cases[] = {
        {"a1", "first"}, {"B2", "second"}, {"a10", "longer"}, {"b2", nullptr},
        {"a", nullptr},  {"a1 ", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const TComputer2_0* found = computers.Find(QString::fromLatin1(c.id));
        if (!c.found) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_TRUE(found && found->name == QLatin1String(c.found));
        }
    }
    EXPECT_EQ(TRemoteComputerList2_0().Find(QStringLiteral("a1")), nullptr);
}

TEST(AddressBookLists, GroupListsFindByTheirOwnIdentifier) {
    TRemoteGroupList2_0 groups;
    groups.push_back({QStringLiteral("g1"), QStringLiteral("Office"), 3});
    groups.push_back({QStringLiteral("g1"), QStringLiteral("Second office"), 1});
    ASSERT_NE(groups.Find(QStringLiteral("g1")), nullptr);
    EXPECT_EQ(groups.Find(QStringLiteral("g1"))->name_group, QStringLiteral("Office"));
    EXPECT_EQ(groups.Find(QStringLiteral("Office")), nullptr);
    EXPECT_EQ(TRemoteGroupList2_0().Find(QString()), nullptr);

    TRemoteGroupList older;
    for (const char* name : {"Home", "Again"}) {
        TGroup group;
        group.setID(QStringLiteral("7"));
        group.setName(QString::fromLatin1(name));
        older.push_back(group);
    }
    ASSERT_NE(older.Find(QStringLiteral("7")), nullptr);
    EXPECT_EQ(older.Find(QStringLiteral("7"))->getName(), QStringLiteral("Home"));
    EXPECT_EQ(older.Find(QStringLiteral("70")), nullptr);
    EXPECT_EQ(TRemoteGroupList().Find(QStringLiteral("7")), nullptr);
}

}  // namespace
