#pragma once
// How many times each network address may do something per minute of the replaceable clock: a
// login, or a line in the service's log about what that address sent wrong. A fixed window per
// address, restarted by the first event after it ran out. The table holds at most
// `maxAddresses`: past that, addresses whose window ran out go first, then the oldest windows, so
// that a flood from many addresses costs bounded memory. Confined to one thread.

#include "platform/clock.h"

#include <QString>
#include <chrono>
#include <cstddef>
#include <unordered_map>

class AddressRateLimit {
public:
    static constexpr std::size_t kDefaultMaxAddresses = 65536;

    explicit AddressRateLimit(int perMinute, std::size_t maxAddresses = kDefaultMaxAddresses)
        : FPerMinute(perMinute), FMaxAddresses(maxAddresses) {}

    // Counts one event of `address`; false when it is over the limit of its current minute.
    bool allow(const QString& address);
    void clear() { FWindows.clear(); }
    std::size_t size() const { return FWindows.size(); }

private:
    struct Window {
        IClock::TimePoint expiry{};
        int count = 0;
    };

    int FPerMinute;
    std::size_t FMaxAddresses;
    std::unordered_map<QString, Window> FWindows;
};
