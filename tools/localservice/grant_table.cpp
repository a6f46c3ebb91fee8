#include "tools/localservice/grant_table.h"

void GrantTable::grant(const QString& caller, const QString& host) { FGrants[{caller, host}] = Clock::now(); }

bool GrantTable::live(const Pair& pair) {
    const auto found = FGrants.find(pair);
    if (found == FGrants.end())
        return false;
    if (Clock::now() - found->second > FIdleLifetime) {
        FGrants.erase(found);
        return false;
    }
    return true;
}

bool GrantTable::allows(const QString& caller, const QString& host) { return live({caller, host}); }

bool GrantTable::allowsEitherWay(const QString& first, const QString& second) {
    return live({first, second}) || live({second, first});
}

void GrantTable::touch(const QString& first, const QString& second) {
    for (const Pair& pair : {Pair{first, second}, Pair{second, first}})
        if (live(pair))
            FGrants[pair] = Clock::now();
}

void GrantTable::forgetHost(const QString& host) {
    std::erase_if(FGrants, [&](const auto& entry) { return entry.first.second == host; });
}
