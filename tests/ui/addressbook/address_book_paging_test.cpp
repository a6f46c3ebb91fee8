// The card windows a "Show more items" / "Show previous items" frame moves to, read from its name.

#include "ui/addressbook/address_book_paging.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<CardWindow> Walk(const QString& FrameName, CardWindow From, int Clicks) {
    std::vector<CardWindow> seen{From};
    for (int i = 0; i < Clicks; ++i)
        seen.push_back(From = MovedCardWindow(*PagingFrameKindOf(FrameName), From));
    return seen;
}

TEST(AddressBookPaging, MoreItemsWidensThenSlidesAndPreviousItemsWalksTheSameWindowsBack) {
    const std::vector<CardWindow> groups{{0, 19}, {0, 29}, {0, 39}, {9, 49}, {19, 59}, {29, 69}};
    const std::vector<CardWindow> computers{{0, 14}, {0, 29}, {0, 44}, {15, 59}, {30, 74}};
    EXPECT_EQ(Walk(QStringLiteral("FR_MoreGroupsItem_20"), kFirstGroupWindow, 5), groups);
    EXPECT_EQ(Walk(QStringLiteral("FR_MoreItemComputers_5"), kFirstComputerWindow, 4), computers);
    EXPECT_EQ(Walk(QStringLiteral("FR_LessGroupsItem_00"), groups.back(), 5),
              std::vector<CardWindow>(groups.rbegin(), groups.rend()));
    EXPECT_EQ(Walk(QStringLiteral("FR_LessItemComputers_00"), computers.back(), 4),
              std::vector<CardWindow>(computers.rbegin(), computers.rend()));
    // Back from the first page stays there.
    EXPECT_EQ(MovedCardWindow(PagingFrameKind::LessGroups, kFirstGroupWindow), kFirstGroupWindow);
    EXPECT_EQ(MovedCardWindow(PagingFrameKind::LessComputers, kFirstComputerWindow), kFirstComputerWindow);
}

TEST(AddressBookPaging, TheKindIsReadFromTheFrameNameAndOtherNamesHaveNone) {
    const struct {
        const char* name;
        std::optional<PagingFrameKind> kind;
    } cases[] = {
        {"FR_LessGroupsItem_00", PagingFrameKind::LessGroups},
        {"FR_MoreGroupsItem_7", PagingFrameKind::MoreGroups},
        {"FR_LessItemComputers_00", PagingFrameKind::LessComputers},
        {"FR_MoreItemComputers_3", PagingFrameKind::MoreComputers},
        {"FR_GroupItem_4", std::nullopt},
        {"FR_MoreLessGroups", std::nullopt},
        {"FR_MoreGroupsComputers", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PagingFrameKindOf(QLatin1String(c.name)), c.kind) << c.name;
}

}  // namespace
