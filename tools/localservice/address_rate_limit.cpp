#include "tools/localservice/address_rate_limit.h"

#include "tools/localservice/expiring_table.h"

bool AddressRateLimit::allow(const QString& address) {
    const IClock::TimePoint now = Clock::now();
    auto found = FWindows.find(address);
    if (found == FWindows.end() || now >= found->second.expiry) {
        if (found != FWindows.end())
            FWindows.erase(found);
        MakeRoomInExpiringTable(FWindows, FMaxAddresses);
        found = FWindows.emplace(address, Window{.expiry = now + std::chrono::minutes(1)}).first;
    }
    return ++found->second.count <= FPerMinute;
}
