#pragma once
// The card windows of the address book: which slice of the groups and of the computers the card
// view shows, and how a "Show more items" or "Show previous items" frame moves its slice. A frame's
// kind is read from its component name, as the frames are named when they are built.
//
// Pure functions; any thread.

#include <QString>
#include <cstdint>
#include <optional>

// First and last position (inclusive, 0-based) of a card window.
struct CardWindow {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const CardWindow&) const = default;
};

// The first pages: 20 groups and 15 computers.
inline constexpr CardWindow kFirstGroupWindow{0, 19};
inline constexpr CardWindow kFirstComputerWindow{0, 14};

enum class PagingFrameKind { LessGroups, MoreGroups, LessComputers, MoreComputers };

// The kind a frame's component name says ("FR_LessGroupsItem_00", "FR_MoreGroupsItem_3",
// "FR_LessItemComputers_00", "FR_MoreItemComputers_5"); nothing for any other name.
std::optional<PagingFrameKind> PagingFrameKindOf(const QString& FrameName);
bool MovesGroups(PagingFrameKind Kind);

// The window a click on a frame of `Kind` built with `Shown` moves to.
CardWindow MovedCardWindow(PagingFrameKind Kind, CardWindow Shown);
