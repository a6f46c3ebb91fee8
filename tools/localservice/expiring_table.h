#pragma once
// Room for one more entry in a table of things that run out on the replaceable clock (tokens,
// cookies, enrolments): entries past their expiry go first, then the oldest, so that the table
// never holds more than `maxEntries`.

#include "platform/clock.h"

#include <algorithm>
#include <cstddef>

// `Table` maps keys to values with an `expiry` time point.
template <typename Table>
void MakeRoomInExpiringTable(Table& table, std::size_t maxEntries) {
    if (table.size() < maxEntries)
        return;
    const auto now = Clock::now();
    std::erase_if(table, [now](const auto& entry) { return now >= entry.second.expiry; });
    while (!table.empty() && table.size() >= maxEntries)
        table.erase(std::min_element(table.begin(), table.end(), [](const auto& left, const auto& right) {
            return left.second.expiry < right.second.expiry;
        }));
}
