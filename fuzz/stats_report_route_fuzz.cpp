// One statistics report, as the native library (or anything pretending to be it) hands it over:
// the route is either nothing or one of the two words. Nothing may crash or throw.

#include "server/stats_report_route.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> route = ConnectionRouteOfReport(text);
    if (route && *route != QLatin1String("P2P") && *route != QLatin1String("TURN"))
        std::abort();
    return 0;
}
