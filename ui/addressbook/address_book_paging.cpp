#include "ui/addressbook/address_book_paging.h"

namespace {

// Groups step by ten over a window that holds at most 41 cards; computers by fifteen over at most
// 45, so that a paged-forward window still shows the page before it.
CardWindow LessGroups(CardWindow w) {
    const int32_t end = w.end - 10;
    if (end <= kFirstGroupWindow.end)
        return kFirstGroupWindow;
    if (end == 49)
        return {9, end};
    return {end < 49 ? 0 : w.start - 10, end};
}

CardWindow LessComputers(CardWindow w) {
    const int32_t end = w.end - 15;
    if (end <= 15)
        return kFirstComputerWindow;
    if (end == 59)
        return {15, end};
    return {end < 59 ? 0 : w.start - 15, end};
}

CardWindow MoreGroups(CardWindow w) {
    const int32_t end = w.end + 10;
    if (end <= 39)
        return {w.start, end};
    return {w.start == 0 ? w.start + 9 : w.start + 10, end};
}

CardWindow MoreComputers(CardWindow w) {
    const int32_t end = w.end + 15;
    return {end > 44 ? w.start + 15 : w.start, end};
}

}  // namespace

std::optional<PagingFrameKind> PagingFrameKindOf(const QString& FrameName) {
    const bool less = FrameName.contains(QLatin1String("Less"));
    const bool more = FrameName.contains(QLatin1String("More"));
    const bool groups = FrameName.contains(QLatin1String("Groups"));
    const bool computers = FrameName.contains(QLatin1String("Computers"));
    if (less == more || groups == computers)
        return std::nullopt;
    if (groups)
        return less ? PagingFrameKind::LessGroups : PagingFrameKind::MoreGroups;
    return less ? PagingFrameKind::LessComputers : PagingFrameKind::MoreComputers;
}

bool MovesGroups(PagingFrameKind Kind) { return Kind == PagingFrameKind::LessGroups || Kind == PagingFrameKind::MoreGroups; }

CardWindow MovedCardWindow(PagingFrameKind Kind, CardWindow Shown) {
    switch (Kind) {
    case PagingFrameKind::LessGroups: return LessGroups(Shown);
    case PagingFrameKind::MoreGroups: return MoreGroups(Shown);
    case PagingFrameKind::LessComputers: return LessComputers(Shown);
    case PagingFrameKind::MoreComputers: return MoreComputers(Shown);
    }
    return Shown;
}
