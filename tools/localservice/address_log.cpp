#include "tools/localservice/address_log.h"

#include <cstdio>

AddressLog::AddressLog(Sink sink) : FSink(std::move(sink)) {
    if (!FSink)
        FSink = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
}

void AddressLog::note(const QString& address, const QString& what) {
    const QString who = address.isEmpty() ? QStringLiteral("-") : address;
    if (!FWritten.allow(who)) {
        // Bounded like the windows: an address is counted only while the limit holds a window for it.
        if (FHeldBack.size() < AddressRateLimit::kDefaultMaxAddresses || FHeldBack.contains(who))
            ++FHeldBack[who];
        return;
    }
    QString line = who + QStringLiteral(": ") + what;
    if (const auto held = FHeldBack.find(who); held != FHeldBack.end()) {
        line += QStringLiteral(" (%1 more since the last line)").arg(held->second);
        FHeldBack.erase(held);
    }
    FSink(line);
}
